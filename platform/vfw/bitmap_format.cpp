/*
 * Converts between BitmapFormat and its little-endian bytes, field by field, so neither struct
 * padding nor host byte order matters. Reading checks the claimed sizes against the bytes given;
 * writing emits the header alone, without a colour table.
 */
#include "platform/vfw/bitmap_format.h"

#include "platform/vfw/byte_writer.h"
#include "platform/win32/little_endian.h"

namespace vfw {

bool ReadBitmapFormat(const uint8_t* p, size_t size, BitmapFormat& f)
{
    using win32::GetLE16;
    using win32::GetLE32;
    if (!p || size < kBitmapHeaderSize) return false;
    f.size = GetLE32(p + 0);
    f.width = int32_t(GetLE32(p + 4));
    f.height = int32_t(GetLE32(p + 8));
    f.planes = GetLE16(p + 12);
    f.bitCount = GetLE16(p + 14);
    f.compression = GetLE32(p + 16);
    f.sizeImage = GetLE32(p + 20);
    f.xPelsPerMeter = int32_t(GetLE32(p + 24));
    f.yPelsPerMeter = int32_t(GetLE32(p + 28));
    f.clrUsed = GetLE32(p + 32);
    f.clrImportant = GetLE32(p + 36);
    // The fields are already stored in f here, so the caller must not use them after false. This
    // check also keeps the subtraction below from wrapping.
    if (f.size < kBitmapHeaderSize || f.size > size) return false;
    // Dividing avoids the overflow of clrUsed * 4: with size 48 and a 40-byte header, at most 2
    // colours fit.
    return f.clrUsed <= (size - f.size) / 4;
}

std::vector<uint8_t> WriteBitmapFormat(const BitmapFormat& f)
{
    ByteWriter w;
    w.U32(f.size);  // biSize
    w.U32(uint32_t(f.width));
    w.U32(uint32_t(f.height));
    w.U16(f.planes);
    w.U16(f.bitCount);
    w.U32(f.compression);
    w.U32(f.sizeImage);
    w.U32(uint32_t(f.xPelsPerMeter));
    w.U32(uint32_t(f.yPelsPerMeter));
    w.U32(f.clrUsed);
    w.U32(f.clrImportant);
    return w.Take();
}

}  // namespace vfw
