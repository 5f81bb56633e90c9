#include "tools/camcaptions/avi_structure.h"

#include <algorithm>

#include "platform/vfw/avi_layout.h"
#include "platform/win32/little_endian.h"
#include "tools/camcaptions/read_error.h"
#include "tools/camcaptions/riff_chunks.h"

namespace camcaptions {
namespace {

using win32::GetLE16;
using win32::GetLE32;
using win32::GetLE64;

constexpr size_t kMaxStreams = 100;       // chunk ids carry the stream number in two digits
constexpr uint64_t kStrhFieldBytes = 36;  // fccType .. dwLength, all that is read
constexpr uint64_t kSuperIndexEntryBytes = vfw::kSuperIndexEntrySize;  // qwOffset, dwSize, dwDuration

// indx: wLongsPerEntry, bIndexSubType, bIndexType, nEntriesInUse, dwChunkId, dwReserved[3],
// then entries of qwOffset, dwSize, dwDuration. A malformed one is left out: the stream's
// samples are then found another way.
std::vector<SuperIndexEntry> ReadSuperIndex(ReadOnlyFile& file, const Chunk& indx)
{
    if (indx.DataSize() < vfw::kSuperIndexHeader) return {};
    const uint8_t* head = file.Bytes(indx.dataStart, vfw::kSuperIndexHeader);
    const uint16_t longsPerEntry = GetLE16(head);
    const uint8_t indexType = head[3];
    const uint32_t entriesInUse = GetLE32(head + 4);
    // Limits the declared count to what the chunk can hold before memory is reserved for it. With
    // a 24-byte header and 88 data bytes there is room for (88 - 24) / 16 = 4 entries, so a count
    // of 5 rejects the index. The size check above keeps the subtraction from wrapping.
    const uint64_t room = (indx.DataSize() - vfw::kSuperIndexHeader) / kSuperIndexEntryBytes;
    if (longsPerEntry != 4 || indexType != vfw::AVI_INDEX_OF_INDEXES || entriesInUse > room) return {};
    std::vector<SuperIndexEntry> entries(entriesInUse);
    for (uint32_t i = 0; i < entriesInUse; ++i) {
        const uint8_t* e = file.Bytes(indx.dataStart + vfw::kSuperIndexHeader + i * kSuperIndexEntryBytes,
                                      kSuperIndexEntryBytes);
        entries[i] = {GetLE64(e), GetLE32(e + 8)};  // qwOffset, dwSize
    }
    // In file order, so each segment's entry is found by bisection, also among many.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SuperIndexEntry& a, const SuperIndexEntry& b) { return a.offset < b.offset; });
    return entries;
}

// strh: fccType, fccHandler, dwFlags, wPriority, wLanguage, dwInitialFrames, dwScale, dwRate,
// dwStart, dwLength, ...
void ReadStreamHeaderFields(ReadOnlyFile& file, const Chunk& strh, StreamHeader& s)
{
    if (strh.DataSize() < kStrhFieldBytes) throw ReadError(file.Path(), "damaged: a stream header (strh) is too short");
    // dwFlags, wPriority, wLanguage and dwInitialFrames fill bytes 8 to 19, which is why dwScale
    // is read at 20.
    const uint8_t* f = file.Bytes(strh.dataStart, kStrhFieldBytes);
    s.type = GetLE32(f);
    s.handler = GetLE32(f + 4);
    s.scale = GetLE32(f + 20);
    s.rate = GetLE32(f + 24);
    s.start = GetLE32(f + 28);
}

// The first strh counts and later ones are ignored. An indx that was rejected leaves superIndex
// empty, so a later indx in the same list still gets its chance.
StreamHeader ReadStreamList(ReadOnlyFile& file, const Chunk& strl)
{
    StreamHeader s;
    bool haveHeader = false;
    ForEachChunk(file, strl.ChildrenStart(), strl.dataEnd, [&](const Chunk& c) {
        if (c.id == vfw::kFccStrh && !haveHeader) {
            ReadStreamHeaderFields(file, c, s);
            haveHeader = true;
        } else if (c.id == vfw::kFccIndx && s.superIndex.empty()) {
            s.superIndex = ReadSuperIndex(file, c);
        }
        return true;
    });
    if (!haveHeader) throw ReadError(file.Path(), "damaged: a stream list (strl) has no stream header");
    return s;
}

// A stream's place in the result is its number in the chunk ids, so every strl must add exactly
// one entry, whatever its type. Skipping one would shift all streams after it.
std::vector<StreamHeader> ReadHeaderList(ReadOnlyFile& file, const Chunk& hdrl)
{
    std::vector<StreamHeader> streams;
    ForEachChunk(file, hdrl.ChildrenStart(), hdrl.dataEnd, [&](const Chunk& c) {
        if (!c.IsList(vfw::kFccStrl)) return true;
        if (streams.size() == kMaxStreams) throw ReadError(file.Path(), "damaged: more than 100 streams");
        streams.push_back(ReadStreamList(file, c));
        return true;
    });
    return streams;
}

// The RIFF list at `offset` (its first 12 bytes are in the file); throws when the file ends
// before the list does.
Chunk ReadRiff(ReadOnlyFile& file, uint64_t offset)
{
    // Both calls come after StartsRiff has accepted this offset, which is what allows the result
    // to be dereferenced unchecked.
    const Chunk riff = *ReadChunk(file, offset, file.Size());
    if (riff.cutShort)
        throw ReadError(file.Path(), "truncated: the RIFF list at offset " + std::to_string(offset) + " declares " +
                                         std::to_string(riff.declaredEnd - riff.dataStart) + " bytes, the file holds " +
                                         std::to_string(riff.DataSize()) + " of them");
    return riff;
}

// Checks the list id at byte 0 and the list type at byte 8. Holds must come first, since near the
// end of the file the 12 bytes may not be there to read.
bool StartsRiff(ReadOnlyFile& file, uint64_t offset, DWORD type)
{
    return file.Holds(offset, 12) && file.U32(offset) == vfw::kFccRiff && file.U32(offset + 8) == type;
}

// Takes the first hdrl, movi and idx1 in whatever order they come and ignores repeats. idx1 may be
// absent, but the other two are required, which can only be judged after the whole list has been
// walked.
void ReadFirstSegment(ReadOnlyFile& file, const Chunk& riff, AviStructure& avi)
{
    bool haveHead = false;
    ForEachChunk(file, riff.ChildrenStart(), riff.dataEnd, [&](const Chunk& c) {
        if (c.IsList(vfw::kFccHdrl) && !haveHead) {
            avi.streams = ReadHeaderList(file, c);
            haveHead = true;
        } else if (c.IsList(vfw::kFccMovi) && avi.segments.empty()) {
            // For a list, dataStart is the position of its type 'movi', the point from which index
            // offsets count.
            avi.segments.push_back({c.dataStart, c.dataEnd, riff.offset, riff.dataEnd});
        } else if (c.id == vfw::kFccIdx1 && !avi.idx1) {
            avi.idx1 = ByteRange{c.dataStart, c.dataEnd};
        }
        return true;
    });
    if (!haveHead) throw ReadError(file.Path(), "damaged: the AVI file has no header list (hdrl)");
    if (avi.segments.empty()) throw ReadError(file.Path(), "damaged: the AVI file has no movi list");
}

// Stops at the first movi list. A segment without one adds nothing and is no error, unlike in the
// first segment.
void ReadLaterSegment(ReadOnlyFile& file, const Chunk& riff, AviStructure& avi)
{
    ForEachChunk(file, riff.ChildrenStart(), riff.dataEnd, [&](const Chunk& c) {
        if (!c.IsList(vfw::kFccMovi)) return true;
        avi.segments.push_back({c.dataStart, c.dataEnd, riff.offset, riff.dataEnd});
        return false;
    });
}

}  // namespace

AviStructure ReadAviStructure(ReadOnlyFile& file)
{
    if (!StartsRiff(file, 0, vfw::kFccAvi))
        throw ReadError(file.Path(), "not an AVI file (it does not begin with a RIFF 'AVI ' list)");
    AviStructure avi;
    // riff is always the last list accepted, and its next is where the following segment is looked
    // for.
    Chunk riff = ReadRiff(file, 0);
    ReadFirstSegment(file, riff, avi);
    // Segments follow each other; anything else after them (a seal) ends the AVI data.
    while (StartsRiff(file, riff.next, vfw::kFccAvix)) {
        riff = ReadRiff(file, riff.next);
        ReadLaterSegment(file, riff, avi);
    }
    return avi;
}

}  // namespace camcaptions
