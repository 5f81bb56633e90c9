// A BITMAPINFOHEADER read from and written to its documented 40-byte little-endian layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vfw {

constexpr size_t kBitmapHeaderSize = 40;

struct BitmapFormat {
    uint32_t size = kBitmapHeaderSize;
    int32_t width = 0;
    int32_t height = 0;  // positive: rows bottom-up
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};

// False when fewer than 40 bytes are given or biSize and the colour table claim more than that.
bool ReadBitmapFormat(const uint8_t* bytes, size_t size, BitmapFormat& out);
std::vector<uint8_t> WriteBitmapFormat(const BitmapFormat& f);

}  // namespace vfw
