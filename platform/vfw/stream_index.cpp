/*
 * Keeps a stream's index up to date in the file itself: blocks are reserved at its end, then
 * filled, counted and listed as samples arrive. Within a segment, ReserveFor must make room before
 * Add, because Add writes into the current block without comparing against its capacity. Add keeps
 * the entry, the block's count and the super index in step, and EndBlock cuts the block down to
 * what was used.
 */
#include "platform/vfw/stream_index.h"

#include <algorithm>

#include "platform/vfw/byte_writer.h"

namespace vfw {
namespace {

constexpr DWORD kFccJunk = MakeFourCC('J', 'U', 'N', 'K');

// Appends a block without building it whole in memory: its header, then zeros.
bool AppendBlock(FileSink& sink, const IndexPlace& place, uint64_t base, uint32_t capacity)
{
    // One shared run of zeros serves all pieces: 150000 bytes of entries go out as 65536, 65536
    // and 18928.
    static const uint8_t kZeros[64 * 1024] = {};
    const std::vector<uint8_t> header = BuildStdIndexHeader(place.stream, place.chunkId, base, capacity);
    std::vector<iovec> pieces{{const_cast<uint8_t*>(header.data()), header.size()}};
    for (uint64_t left = uint64_t(capacity) * kStdIndexEntrySize; left > 0;) {
        const size_t n = size_t(std::min<uint64_t>(left, sizeof kZeros));
        pieces.push_back({const_cast<uint8_t*>(kZeros), n});
        left -= n;
    }
    return sink.Append(pieces);
}

}  // namespace

void StreamIndex::BeginSegment(uint64_t base, bool first)
{
    // Taken before the count is cleared below. m_listed is not reset, as the super index runs on
    // across segments.
    if (!first) m_previousSegmentEntries = m_segmentEntries;
    m_base = base;
    m_firstSegmentOpen = first;
    m_block = {};
    m_capacity = 0;
    m_lastCapacity = 0;
    m_segmentEntries = 0;
    if (first) m_firstSegment.clear();
}

uint64_t StreamIndex::BlockBytesFor(uint64_t entries) const
{
    if (m_block.at != 0 && m_block.used + entries <= m_capacity) return 0;
    // Doubling within a segment; a later segment starts near the size of the one before.
    uint64_t capacity = m_lastCapacity ? uint64_t(m_lastCapacity) * 2
                                       : std::max<uint64_t>(kFirstCapacity, m_previousSegmentEntries);
    // `entries` is applied after the cap, so a gap larger than kMostCapacity still gets one block
    // that holds it. Without such gaps the first segment's blocks hold 512, 1024, 2048 entries and
    // so on up to 524288; a segment that follows one of 3000 entries starts with 3000, then 6000.
    capacity = std::max<uint64_t>(std::min<uint64_t>(capacity, kMostCapacity), entries);
    return StdIndexBlockBytes(capacity);
}

bool StreamIndex::ReserveFor(FileSink& sink, const IndexPlace& place, uint64_t entries)
{
    const uint64_t bytes = BlockBytesFor(entries);
    if (bytes == 0) return true;
    // Turns the byte count back into entries by taking off the size of a block with none.
    const uint32_t capacity = uint32_t((bytes - StdIndexBlockBytes(0)) / kStdIndexEntrySize);
    const uint64_t at = sink.End();
    // Members change only after the append succeeds, so on failure the old block stays current.
    if (!AppendBlock(sink, place, m_base, capacity)) return false;
    // A block left with room (a gap did not fit it) keeps that room unused.
    if (m_block.at != 0 && m_firstSegmentOpen) m_firstSegment.push_back(m_block);
    m_block = {at, 0};
    m_capacity = m_lastCapacity = capacity;
    return true;
}

uint64_t StreamIndex::SuperEntryAt(const IndexPlace& place, uint32_t slot) const
{
    return place.superFirstEntryAt + uint64_t(slot) * kSuperIndexEntrySize;
}

bool StreamIndex::Add(FileSink& sink, const IndexPlace& place, uint64_t chunkAt, uint64_t gap, uint32_t size,
                      bool key, bool gapKey)
{
    std::vector<uint8_t> entries;
    entries.reserve(size_t(gap + 1) * kStdIndexEntrySize);
    uint64_t at = chunkAt;
    // An entry's offset points at the chunk's data, 8 bytes past its start, and counts from
    // m_base. With m_base 1000, chunkAt 5000 and gap 2, the empty chunks get 4008 and 4016 and the
    // sample 4024.
    for (uint64_t i = 0; i < gap; ++i, at += 8) PutStdIndexEntry(entries, uint32_t(at + 8 - m_base), 0, gapKey);
    PutStdIndexEntry(entries, uint32_t(at + 8 - m_base), size, key);
    const uint64_t entryAt = m_block.at + kStdIndexFirstEntry + uint64_t(m_block.used) * kStdIndexEntrySize;
    // Entries go in before the count that covers them, so the count never takes in an unfilled
    // one.
    if (!sink.Overwrite(entryAt, entries.data(), entries.size())) return false;
    const bool firstEntries = m_block.used == 0;
    m_block.used += uint32_t(gap + 1);
    m_segmentEntries += uint32_t(gap + 1);
    if (!sink.Overwrite32(m_block.at + kStdIndexEntriesInUse, m_block.used)) return false;
    // The block was listed by its first Add, so its slot is the last one in use.
    if (!firstEntries) return sink.Overwrite32(SuperEntryAt(place, m_listed - 1) + kSuperIndexDurationField, m_block.used);
    // The block is listed once it holds an entry, so no reader meets an empty one.
    const std::vector<uint8_t> entry =
        BuildSuperIndexEntry(m_block.at, uint32_t(StdIndexBlockBytes(m_capacity)), m_block.used);
    if (!sink.Overwrite(SuperEntryAt(place, m_listed), entry.data(), entry.size())) return false;
    ++m_listed;
    return sink.Overwrite32(place.superEntriesInUseAt, m_listed);
}

bool StreamIndex::RewriteLast(FileSink& sink, uint64_t chunkAt, uint32_t size, bool key)
{
    // With no entry in the current block, as after EndBlock, there is nothing to rewrite.
    if (m_block.at == 0 || m_block.used == 0) return false;
    std::vector<uint8_t> entry;
    PutStdIndexEntry(entry, uint32_t(chunkAt + 8 - m_base), size, key);
    const uint64_t at = m_block.at + kStdIndexFirstEntry + uint64_t(m_block.used - 1) * kStdIndexEntrySize;
    return sink.Overwrite(at, entry.data(), entry.size());
}

bool StreamIndex::WriteCounts(FileSink& sink, const IndexPlace& place) const
{
    bool ok = true;
    // After a step back the block may lie at or past the end of the file; then there is no count
    // to correct.
    if (m_block.at != 0 && m_block.at < sink.End())
        ok = sink.Overwrite32(m_block.at + kStdIndexEntriesInUse, m_block.used);
    // A block without entries is not listed, so the last slot would belong to another block.
    if (ok && m_block.used > 0)
        ok = sink.Overwrite32(SuperEntryAt(place, m_listed - 1) + kSuperIndexDurationField, m_block.used);
    return ok && sink.Overwrite32(place.superEntriesInUseAt, m_listed);
}

// The JUNK header goes in first, inside the block, and only then is the block cut down to it,
// so that the movi list nests cleanly at every moment.
bool StreamIndex::EndBlock(FileSink& sink, const IndexPlace& place)
{
    if (m_block.at == 0) return true;
    const uint32_t unused = m_capacity - m_block.used;
    if (unused > 0) {
        ByteWriter junk;
        junk.U32(kFccJunk);
        // A chunk's size leaves out its own 8-byte header: with entries of 8 bytes, 100 unused
        // ones give 792.
        junk.U32(unused * kStdIndexEntrySize - 8);
        const uint64_t junkAt = m_block.at + kStdIndexFirstEntry + uint64_t(m_block.used) * kStdIndexEntrySize;
        const uint32_t usedBytes = uint32_t(StdIndexBlockBytes(m_block.used));
        if (!sink.Overwrite(junkAt, junk.Data().data(), junk.Size()) ||
            !sink.Overwrite32(m_block.at + 4, usedBytes - 8))
            return false;
        if (m_block.used > 0 &&
            !sink.Overwrite32(SuperEntryAt(place, m_listed - 1) + kSuperIndexEntrySizeField, usedBytes))
            return false;
    }
    if (m_firstSegmentOpen) m_firstSegment.push_back(m_block);
    // m_lastCapacity stays, so the next block in this segment still doubles from it.
    m_block = {};
    m_capacity = 0;
    return true;
}

}  // namespace vfw
