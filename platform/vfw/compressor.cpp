/*
 * Looks up compressors in a fixed table by four-character code and opens them. IsInstalled and
 * OpenCompressor both go through Find, so they apply the same table and the same environment
 * filter. Codes are folded to lower case on both sides before they are compared.
 */
#include "platform/vfw/compressor.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/vfw/mpeg4_compressor.h"

namespace vfw {
namespace {

struct Installable {
    const char* code;
    std::unique_ptr<Compressor> (*open)(const CompressorSettings&);
};

std::unique_ptr<Compressor> OpenMpeg4(const CompressorSettings& s)
{
    return std::make_unique<Mpeg4Compressor>(s);
}

const Installable kCompressors[] = {
    {"IV50", &OpenMpeg4},
};

// Codes compare without regard to case, as handler codes are written either way.
DWORD Folded(DWORD fcc)
{
    // Each byte is lowered in its own place, so 'I','V','5','0' and 'i','v','5','0' give the same
    // value.
    DWORD out = 0;
    for (int i = 0; i < 4; ++i) out |= DWORD(std::tolower(int((fcc >> (8 * i)) & 0xFF))) << (8 * i);
    return out;
}

DWORD CodeOf(const std::string& text)
{
    // Short codes are filled up with spaces: "abc" becomes "abc ".
    std::string padded = (text + "    ").substr(0, 4);
    return Folded(MakeFourCC(padded[0], padded[1], padded[2], padded[3]));
}

// Expects fcc already folded. An empty list yields one empty item, which matches nothing.
bool Listed(DWORD fcc, const char* list)
{
    std::string items(list);
    size_t begin = 0;
    while (begin <= items.size()) {
        size_t end = items.find(',', begin);
        if (end == std::string::npos) end = items.size();
        std::string item = items.substr(begin, end - begin);
        const size_t first = item.find_first_not_of(" \t");
        const size_t last = item.find_last_not_of(" \t");
        // Items longer than four characters are skipped, since CodeOf would cut them down to a
        // code they do not spell.
        if (first != std::string::npos && last - first < 4 && CodeOf(item.substr(first, last - first + 1)) == fcc)
            return true;
        begin = end + 1;
    }
    return false;
}

const Installable* Find(DWORD fccHandler)
{
    const DWORD fcc = Folded(fccHandler);
    const Installable* found = nullptr;
    for (const Installable& c : kCompressors)
        if (CodeOf(c.code) == fcc) found = &c;
    if (!found) return nullptr;
    const char* list = std::getenv("VFW_INSTALLED_COMPRESSORS");
    // The list can only hide entries of the table, not add to it.
    return !list || Listed(fcc, list) ? found : nullptr;
}

}  // namespace

bool IsInstalled(DWORD fccHandler)
{
    return Find(fccHandler) != nullptr;
}

std::unique_ptr<Compressor> OpenCompressor(DWORD fccHandler, const CompressorSettings& settings)
{
    const Installable* c = Find(fccHandler);
    return c ? c->open(settings) : nullptr;
}

}  // namespace vfw
