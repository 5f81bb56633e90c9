/*
 * Turns index entries or the chunks of a movi list into data offsets and sizes and hands them to
 * StreamSamples. A sample's position is the number of Add calls before it plus the start, so the
 * order of the calls matters. The two index readers collect into Found first and add only once
 * every entry has passed, so after a false the caller can try another source on the same samples.
 * The walk over the chunks has no such stage and adds as it goes.
 */
#include "tools/camcaptions/sample_sources.h"

#include <utility>

#include "platform/vfw/avi_layout.h"
#include "platform/win32/little_endian.h"
#include "tools/camcaptions/riff_chunks.h"

namespace camcaptions {
namespace {

using win32::GetLE16;
using win32::GetLE32;
using win32::GetLE64;

// Entries as the library writes them: ix## dwOffset, dwSize; idx1 dwChunkId, dwFlags,
// dwChunkOffset, dwChunkLength.
constexpr uint32_t kStdIndexEntryBytes = vfw::kStdIndexEntrySize;
constexpr uint32_t kIdx1EntryBytes = vfw::kIdx1EntrySize;
// In ix## entries the delta-frame flag shares dwSize with the size; left in, it would make the
// size far too large for InsideMovi.
constexpr uint32_t kSizeMask = ~vfw::kStdIndexDeltaFrame;

// The stream number of a sample chunk id ("01tx" is stream 1), or -1.
int StreamOfSampleChunk(DWORD id)
{
    // The id is read as little-endian, so its first character is the lowest byte: "12dc" gives 1 *
    // 10 + 2 = 12. The last two characters are not looked at.
    const int first = int(id & 0xFF) - '0', second = int((id >> 8) & 0xFF) - '0';
    if (first < 0 || first > 9 || second < 0 || second > 9) return -1;
    return first * 10 + second;
}

bool IsStdIndexOf(DWORD id, int stream)
{
    // The digits come last here: shifting "ix01" right by 16 leaves "01" in the low bytes, which
    // reads as stream 1.
    return (id & 0xFFFF) == (DWORD('i') | DWORD('x') << 8) && StreamOfSampleChunk(id >> 16) == stream;
}

uint64_t MoviDataStart(const MoviList& movi)
{
    return movi.fourcc + 4;
}

bool InsideMovi(const MoviList& movi, uint64_t dataOffset, uint32_t size)
{
    // The end is compared before it is subtracted from, so the difference cannot wrap. With the
    // fourcc at 1000 the first chunk header is at 1004 and the lowest data offset accepted is
    // 1012.
    return dataOffset >= MoviDataStart(movi) + kChunkHeaderBytes && dataOffset <= movi.end &&
           size <= movi.end - dataOffset;
}

using Found = std::vector<std::pair<uint64_t, uint32_t>>;  // data offset, size

// ix##: wLongsPerEntry, bIndexSubType, bIndexType, nEntriesInUse, dwChunkId, qwBaseOffset,
// dwReserved3, then entries of dwOffset (of the data, from qwBaseOffset) and dwSize.
bool ReadStdIndexEntries(ReadOnlyFile& file, const Chunk& ix, const MoviList& movi, int stream, Found& found)
{
    if (ix.DataSize() < vfw::kStdIndexHeader) return false;
    const uint8_t* head = file.Bytes(ix.dataStart, vfw::kStdIndexHeader);
    // The header's fields are copied out now because the reads in the loop below may reload the
    // window that head points into.
    const uint16_t longsPerEntry = GetLE16(head);
    const uint8_t indexType = head[3];
    const uint32_t entriesInUse = GetLE32(head + 4);
    const DWORD chunkId = GetLE32(head + 8);
    const uint64_t baseOffset = GetLE64(head + 12);
    const uint64_t room = (ix.DataSize() - vfw::kStdIndexHeader) / kStdIndexEntryBytes;
    // An entry must be two 32-bit values, as the loop reads it. The room test bounds the count by
    // the chunk's real size before reserve uses it.
    if (longsPerEntry != 2 || indexType != vfw::AVI_INDEX_OF_CHUNKS || entriesInUse > room ||
        StreamOfSampleChunk(chunkId) != stream || baseOffset > movi.end)
        return false;
    found.reserve(found.size() + entriesInUse);
    for (uint32_t i = 0; i < entriesInUse; ++i) {
        const uint8_t* e = file.Bytes(ix.dataStart + vfw::kStdIndexHeader + uint64_t(i) * kStdIndexEntryBytes,
                                      kStdIndexEntryBytes);
        const uint64_t offset = baseOffset + GetLE32(e);
        const uint32_t size = GetLE32(e + 4) & kSizeMask;
        if (!InsideMovi(movi, offset, size)) return false;
        found.emplace_back(offset, size);
    }
    return true;
}

StreamSamples* FindStream(const std::vector<StreamSamples*>& streams, int stream)
{
    for (StreamSamples* s : streams)
        if (s->Stream() == stream) return s;
    return nullptr;
}

}  // namespace

bool AddFromStdIndexes(ReadOnlyFile& file, const std::vector<SuperIndexEntry>& entries, const MoviList& movi,
                       StreamSamples& samples)
{
    Found found;
    for (const SuperIndexEntry& entry : entries) {
        if (entry.offset < movi.riffBegin) return false;
        const std::optional<Chunk> ix = ReadChunk(file, entry.offset, movi.riffEnd);
        if (!ix || ix->cutShort || !IsStdIndexOf(ix->id, samples.Stream())) return false;
        if (!ReadStdIndexEntries(file, *ix, movi, samples.Stream(), found)) return false;
    }
    // Reached only when all ix## chunks were sound. With no entries at all the result is true and
    // nothing is added.
    for (const auto& [offset, size] : found) samples.Add(offset, size);
    return true;
}

bool AddFromIdx1(ReadOnlyFile& file, const ByteRange& idx1, const MoviList& movi,
                 const std::vector<StreamSamples*>& streams)
{
    std::vector<Found> found(streams.size());
    for (uint64_t at = idx1.begin; at + kIdx1EntryBytes <= idx1.end; at += kIdx1EntryBytes) {
        const uint8_t* e = file.Bytes(at, kIdx1EntryBytes);
        const int stream = StreamOfSampleChunk(GetLE32(e));
        size_t which = 0;
        while (which < streams.size() && streams[which]->Stream() != stream) ++which;
        // Skipped before the range test, so a bad offset in a stream nobody asked for does not
        // reject the index.
        if (which == streams.size()) continue;  // another stream's sample
        // dwChunkOffset is of the chunk header, from the 'movi' fourcc.
        const uint64_t offset = movi.fourcc + GetLE32(e + 8) + kChunkHeaderBytes;
        const uint32_t size = GetLE32(e + 12);
        if (!InsideMovi(movi, offset, size)) return false;
        found[which].emplace_back(offset, size);
    }
    // Positions are counted per stream, so adding one stream after the other is fine as long as
    // each keeps its own entries in order.
    for (size_t i = 0; i < streams.size(); ++i)
        for (const auto& [offset, size] : found[i]) streams[i]->Add(offset, size);
    return true;
}

void AddFromMoviChunks(ReadOnlyFile& file, const MoviList& movi, const std::vector<StreamSamples*>& streams)
{
    ForEachChunk(file, MoviDataStart(movi), movi.end, [&](const Chunk& c) {
        StreamSamples* s = FindStream(streams, StreamOfSampleChunk(c.id));
        // A caption sample being extended in place by a writer that was stopped before the list
        // grew with it: its texts up to the list's end are whole.
        if (s && (!c.cutShort || s->KeepsData())) s->Add(c.dataStart, uint32_t(c.DataSize()));
        // Going on is right even after a cut chunk: ForEachChunk itself stops there.
        return true;
    });
}

}  // namespace camcaptions
