// The parts of a recording that its captions are found from: each stream's header and super
// index (hdrl), the movi list of every RIFF segment ('AVI ' first, then 'AVIX'), and idx1.
// Whatever follows the last RIFF segment (a seal's 56-byte trailer) is not part of the AVI data.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win32/types.h"
#include "tools/camcaptions/read_only_file.h"

namespace camcaptions {

// One entry of a super index: where a standard index (ix##) chunk lies.
struct SuperIndexEntry {
    uint64_t offset = 0;  // qwOffset, of the ix## chunk header
    uint32_t size = 0;    // dwSize
};

struct StreamHeader {
    DWORD type = 0;     // fccType
    DWORD handler = 0;  // fccHandler
    DWORD scale = 0;    // dwScale
    DWORD rate = 0;     // dwRate: samples per second = rate / scale
    DWORD start = 0;    // dwStart: position of the first sample
    std::vector<SuperIndexEntry> superIndex;  // by offset
};

// Where a segment's samples may lie (its movi list), and its indexes (anywhere in its RIFF).
struct MoviList {
    uint64_t fourcc = 0;  // offset of the list type 'movi'; idx1 and ix## offsets count from here
    uint64_t end = 0;     // first byte after the list's data
    uint64_t riffBegin = 0;  // of the segment's RIFF header
    uint64_t riffEnd = 0;    // first byte after its data
};

struct ByteRange {
    uint64_t begin = 0;
    uint64_t end = 0;
};

struct AviStructure {
    std::vector<StreamHeader> streams;  // in strl order: stream n has chunk ids "nn.."
    std::vector<MoviList> segments;     // in file order
    std::optional<ByteRange> idx1;      // the data of the first segment's idx1 chunk
};

// Throws ReadError for a file that is no AVI, ends inside its RIFF data, or lacks hdrl or movi.
AviStructure ReadAviStructure(ReadOnlyFile& file);

}  // namespace camcaptions
