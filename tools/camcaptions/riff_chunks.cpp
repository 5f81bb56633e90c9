/*
 * Reads one chunk header within its parent's bounds, keeping both the declared end and the end cut
 * to the parent.
 */
#include "tools/camcaptions/riff_chunks.h"

#include <algorithm>

#include "platform/vfw/avi_layout.h"
#include "platform/win32/little_endian.h"

namespace camcaptions {

std::optional<Chunk> ReadChunk(ReadOnlyFile& file, uint64_t offset, uint64_t parentEnd)
{
    if (offset > parentEnd || parentEnd - offset < kChunkHeaderBytes) return std::nullopt;
    const uint8_t* header = file.Bytes(offset, kChunkHeaderBytes);
    Chunk c;
    c.id = win32::GetLE32(header);
    const uint32_t size = win32::GetLE32(header + 4);
    c.offset = offset;
    c.dataStart = offset + kChunkHeaderBytes;
    c.declaredEnd = c.dataStart + size;
    c.dataEnd = std::min(c.declaredEnd, parentEnd);
    c.cutShort = c.declaredEnd > parentEnd;
    // The pad byte is not in the size: a chunk at offset 100 with size 5 has its data from 108 to
    // 113, and the next chunk begins at 114.
    c.next = c.declaredEnd + (size & 1);
    if ((c.id == vfw::kFccRiff || c.id == vfw::kFccList) && c.DataSize() >= 4) c.listType = file.U32(c.dataStart);
    return c;
}

}  // namespace camcaptions
