// One stream's standard indexes in the open segment, kept on disk only: ix## chunks reserved in
// the movi list ahead of the samples they index and filled in place after every sample, each
// listed in the stream's super index from its first entry on. So a reader that trusts the
// indexes finds every sample of a file at any moment, and memory does not grow with a
// recording.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vfw/avi_layout.h"
#include "platform/vfw/file_sink.h"

namespace vfw {

// Where a stream's indexes go: its number and chunk id, and its super index in the head.
struct IndexPlace {
    int stream = 0;
    DWORD chunkId = 0;
    uint64_t superEntriesInUseAt = 0;
    uint64_t superFirstEntryAt = 0;
};

// A standard index as written: where its chunk is and how many entries it holds.
struct IndexBlock {
    uint64_t at = 0;
    uint32_t used = 0;
};

class StreamIndex {
public:
    // Entries of the first block of a segment and the most a block reserves for later ones.
    static constexpr uint32_t kFirstCapacity = 512;
    static constexpr uint32_t kMostCapacity = 1u << 19;

    // A new segment whose data offsets count from `base`.
    void BeginSegment(uint64_t base, bool first);
    // Bytes a new block takes at the end of the file before `entries` more can be recorded; 0
    // when the current block has room for them.
    uint64_t BlockBytesFor(uint64_t entries) const;
    // The super index has no room for another block.
    bool SuperIndexFull() const { return m_listed >= kSuperIndexEntries; }
    // Appends a new block when `entries` do not fit the current one.
    bool ReserveFor(FileSink& sink, const IndexPlace& place, uint64_t entries);
    // Records `gap` empty chunks of 8 bytes from `chunkAt` on, then the sample's chunk after them.
    bool Add(FileSink& sink, const IndexPlace& place, uint64_t chunkAt, uint64_t gap, uint32_t size, bool key,
             bool gapKey);
    // Rewrites the entry of the last sample, which moved or grew.
    bool RewriteLast(FileSink& sink, uint64_t chunkAt, uint32_t size, bool key);
    // Writes the counts this object holds, after it has been set back to an earlier state.
    bool WriteCounts(FileSink& sink, const IndexPlace& place) const;
    // Ends the current block: what it left unused becomes JUNK. Later entries take a new block.
    bool EndBlock(FileSink& sink, const IndexPlace& place);

    uint32_t SegmentEntries() const { return m_segmentEntries; }
    // The blocks of the first segment, in file order, for its idx1.
    const std::vector<IndexBlock>& FirstSegmentBlocks() const { return m_firstSegment; }

private:
    uint64_t SuperEntryAt(const IndexPlace& place, uint32_t slot) const;

    uint64_t m_base = 0;
    bool m_firstSegmentOpen = false;
    IndexBlock m_block;         // at 0: none yet in this segment
    uint32_t m_capacity = 0;    // of m_block
    uint32_t m_lastCapacity = 0;
    uint32_t m_segmentEntries = 0;
    uint32_t m_previousSegmentEntries = 0;
    uint32_t m_listed = 0;  // super index entries in use; the last is m_block once it holds entries
    std::vector<IndexBlock> m_firstSegment;
};

}  // namespace vfw
