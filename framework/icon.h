// Icon resources: pictures of 16 colours held in code under the resource ids the programs use.
//
// An image is a square of rows; each character is one pixel: a hexadecimal digit picks a colour
// of the standard 16-colour palette, '.' is transparent. A resource holds its images by size
// (32 x 32 for the large icon, 16 x 16 for the small one).
#pragma once

#include <string>
#include <vector>

#include "platform/win32/geometry.h"
#include "platform/win32/types.h"

namespace fw {

struct IconImage {
    int size = 0;
    std::vector<std::string> rows;
};

struct IconResource {
    UINT id = 0;
    std::vector<IconImage> images;  // the well-formed ones, in the order given

    // The image of this size, else the largest; null when there is none.
    const IconImage* Image(int size) const;
};

// Registers (or replaces) icon `id`. Malformed images (wrong row count or width, a character
// that is neither a hexadecimal digit nor '.') are left out; false when any was.
bool RegisterIcon(UINT id, std::vector<IconImage> images);

// Colour `index` (0-15) of the standard 16-colour palette.
COLORREF IconPaletteColor(int index);

}  // namespace fw

// A loaded icon: the resource itself, which lives for the rest of the program.
using HICON = const fw::IconResource*;
using HCURSOR = HICON;

namespace fw {
// Icon `id`, or null when the program has none.
HICON LoadIconResource(UINT id);
}  // namespace fw
