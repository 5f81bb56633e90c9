/*
 * Keeps one program-wide table of icon records by id. RegisterIcon drops the images that fail
 * IsWellFormed and stores the rest, and LoadIconResource returns the address of the stored record.
 * Drawing code can then ask that record for a size through Image and turn its digits into colours
 * with IconPaletteColor.
 */
#include "framework/icon.h"

#include <algorithm>
#include <map>
#include <memory>

namespace fw {
namespace {

std::map<UINT, std::unique_ptr<IconResource>>& Icons()
{
    static std::map<UINT, std::unique_ptr<IconResource>> icons;
    return icons;
}

bool IsWellFormed(const IconImage& image)
{
    if (image.size <= 0 || image.rows.size() != size_t(image.size)) return false;
    return std::all_of(image.rows.begin(), image.rows.end(), [&](const std::string& row) {
        return row.size() == size_t(image.size) &&
               row.find_first_not_of("0123456789ABCDEFabcdef.") == std::string::npos;
    });
}

}  // namespace

const IconImage* IconResource::Image(int size) const
{
    const IconImage* best = nullptr;
    for (const IconImage& image : images) {
        // An exact size wins at once; otherwise the largest image seen is returned. With 16 and 32
        // held, a request for 24 gives 32.
        if (image.size == size) return &image;
        if (!best || image.size > best->size) best = &image;
    }
    return best;
}

bool RegisterIcon(UINT id, std::vector<IconImage> images)
{
    // Replacing keeps the record's address, so handles already loaded stay valid.
    auto& slot = Icons()[id];
    if (!slot) slot = std::make_unique<IconResource>();
    slot->id = id;
    // Pointers obtained earlier from Image() lead into this vector and end here; only the record's
    // own address survives a replacement.
    slot->images.clear();
    bool all = true;
    for (IconImage& image : images) {
        if (IsWellFormed(image))
            slot->images.push_back(std::move(image));
        else
            all = false;
    }
    return all;
}

COLORREF IconPaletteColor(int index)
{
    static constexpr COLORREF palette[16] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
    };
    // Out-of-range indexes are pulled to the nearest end: -1 gives black, 20 gives white.
    return palette[std::clamp(index, 0, 15)];
}

HICON LoadIconResource(UINT id)
{
    auto it = Icons().find(id);
    return it == Icons().end() ? nullptr : it->second.get();
}

}  // namespace fw
