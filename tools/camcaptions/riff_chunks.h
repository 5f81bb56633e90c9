// RIFF chunks as they lie in a recording: a four-character id, a 32-bit little-endian size, the
// data and a pad byte to an even length. Lists ("RIFF", "LIST") begin their data with a type.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/win32/types.h"
#include "tools/camcaptions/read_only_file.h"

namespace camcaptions {

constexpr uint32_t kChunkHeaderBytes = 8;  // ckid, cksize

struct Chunk {
    DWORD id = 0;
    DWORD listType = 0;     // for "RIFF" and "LIST": the type in front of the children, else 0
    uint64_t offset = 0;    // of the header
    uint64_t dataStart = 0;
    uint64_t dataEnd = 0;   // as declared, cut to the end of the parent
    uint64_t declaredEnd = 0;
    uint64_t next = 0;      // where the next chunk of the parent begins (after the pad byte)
    bool cutShort = false;  // the declared size runs past the parent

    uint64_t DataSize() const { return dataEnd - dataStart; }
    // Where the children of a list begin.
    uint64_t ChildrenStart() const { return dataStart + 4; }
    bool IsList(DWORD type) const { return listType == type; }
};

// The chunk whose header is at `offset` inside a parent that ends at `parentEnd`; nothing when
// no whole header fits there.
std::optional<Chunk> ReadChunk(ReadOnlyFile& file, uint64_t offset, uint64_t parentEnd);

// Calls visit(chunk) for each child in [begin, end) until it returns false; a child that runs
// past the end is visited (cut short) and is the last.
template <typename Visit>
void ForEachChunk(ReadOnlyFile& file, uint64_t begin, uint64_t end, Visit visit)
{
    for (uint64_t at = begin; at < end;) {
        const std::optional<Chunk> chunk = ReadChunk(file, at, end);
        if (!chunk || !visit(*chunk) || chunk->cutShort) return;
        at = chunk->next;
    }
}

}  // namespace camcaptions
