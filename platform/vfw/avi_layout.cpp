/*
 * Builds the bytes of an AVI file's head and of its indexes in memory. BuildHead nests RIFF lists
 * and chunks in one ByteWriter and records in HeadOffsets where sizes, counts and index slots lie,
 * so that they can be overwritten once the real values are known. Each Begin call returns the
 * position its EndChunk needs, and inner chunks must be closed before outer ones. The index
 * functions produce separate pieces: a header with a count of 0, and fixed-size entries.
 */
#include "platform/vfw/avi_layout.h"

#include <cstring>

#include "platform/vfw/byte_writer.h"

namespace vfw {
namespace {

void PutStreamHeader(ByteWriter& w, const AVISTREAMINFOA& info, HeadOffsets::Stream& at)
{
    const size_t sizeAt = w.BeginChunk(kFccStrh);
    w.U32(info.fccType);
    w.U32(info.fccHandler);
    w.U32(info.dwFlags);
    w.U16(info.wPriority);
    w.U16(info.wLanguage);
    w.U32(info.dwInitialFrames);
    w.U32(info.dwScale);
    w.U32(info.dwRate);
    w.U32(info.dwStart);
    // Size() before a write is the offset of the field about to be written; here that is 32 bytes
    // into the chunk's data.
    at.strhLength = w.Size();
    w.U32(info.dwLength);
    at.strhSuggestedBufferSize = w.Size();
    w.U32(info.dwSuggestedBufferSize);
    w.U32(info.dwQuality);
    w.U32(info.dwSampleSize);
    // rcFrame is stored as four 16-bit values.
    w.U16(uint16_t(info.rcFrame.left));
    w.U16(uint16_t(info.rcFrame.top));
    w.U16(uint16_t(info.rcFrame.right));
    w.U16(uint16_t(info.rcFrame.bottom));
    w.EndChunk(sizeAt);
}

void PutSuperIndex(ByteWriter& w, DWORD chunkId, HeadOffsets::Stream& at)
{
    const size_t sizeAt = w.BeginChunk(kFccIndx);
    // Four 32-bit values make a 16-byte entry, matching BuildSuperIndexEntry: 8 for the offset, 4
    // for the size, 4 for the duration.
    w.U16(4);  // wLongsPerEntry
    w.U8(0);   // bIndexSubType
    w.U8(AVI_INDEX_OF_INDEXES);
    at.indxEntriesInUse = w.Size();
    w.U32(0);  // nEntriesInUse, raised as segments are closed
    w.U32(chunkId);
    w.Zeros(12);  // dwReserved[3]
    at.indxFirstEntry = w.Size();
    // All slots are reserved as zeros now, so filling one later does not move the bytes after it.
    // The number of slots is fixed at kSuperIndexEntries.
    w.Zeros(size_t(kSuperIndexEntries) * kSuperIndexEntrySize);
    w.EndChunk(sizeAt);
}

void PutStreamList(ByteWriter& w, const StreamHead& s, HeadOffsets::Stream& at)
{
    const size_t listAt = w.BeginList(kFccList, kFccStrl);
    PutStreamHeader(w, *s.info, at);
    const size_t strfAt = w.BeginChunk(kFccStrf);
    w.Bytes(s.format->data(), s.format->size());
    w.EndChunk(strfAt);
    // The length is bounded because szName may fill its array without a terminator; the zero is
    // written separately below. An empty name gets no strn chunk.
    const size_t nameLength = strnlen(s.info->szName, sizeof s.info->szName);
    if (nameLength > 0) {
        const size_t strnAt = w.BeginChunk(kFccStrn);
        w.Bytes(s.info->szName, nameLength);
        w.U8(0);
        w.EndChunk(strnAt);
    }
    PutSuperIndex(w, s.chunkId, at);
    w.EndChunk(listAt);
}

void PutMainHeader(ByteWriter& w, const MainHead& m, DWORD streamCount, HeadOffsets& at)
{
    const size_t sizeAt = w.BeginChunk(kFccAvih);
    w.U32(m.microSecPerFrame);
    at.avihMaxBytesPerSec = w.Size();
    w.U32(m.maxBytesPerSec);
    w.U32(0);  // dwPaddingGranularity
    at.avihFlags = w.Size();
    w.U32(m.flags);
    at.avihTotalFrames = w.Size();
    w.U32(m.firstSegmentFrames);
    w.U32(0);  // dwInitialFrames
    w.U32(streamCount);
    at.avihSuggestedBufferSize = w.Size();
    w.U32(m.suggestedBufferSize);
    w.U32(m.width);
    w.U32(m.height);
    w.Zeros(16);  // dwReserved[4]
    w.EndChunk(sizeAt);
}

}  // namespace

// Two decimal digits, then the two type characters: stream 3 with 'd' and 'c' gives "03dc". The
// stream must be 0 to 99 for both to be digits.
DWORD ChunkId(int stream, char t0, char t1)
{
    return MakeFourCC(char('0' + stream / 10), char('0' + stream % 10), t0, t1);
}

DWORD StdIndexId(int stream)
{
    return MakeFourCC('i', 'x', char('0' + stream / 10), char('0' + stream % 10));
}

std::vector<uint8_t> BuildHead(const MainHead& main, const std::vector<StreamHead>& streams, HeadOffsets& at)
{
    ByteWriter w;
    // Drops offsets from an earlier use and makes one slot per stream, which the loop below
    // indexes.
    at.streams.assign(streams.size(), {});
    const size_t riffAt = w.BeginList(kFccRiff, kFccAvi);
    const size_t hdrlAt = w.BeginList(kFccList, kFccHdrl);
    PutMainHeader(w, main, DWORD(streams.size()), at);
    for (size_t i = 0; i < streams.size(); ++i) PutStreamList(w, streams[i], at.streams[i]);
    const size_t odmlAt = w.BeginList(kFccList, kFccOdml);
    const size_t dmlhAt = w.BeginChunk(kFccDmlh);
    at.dmlhTotalFrames = w.Size();
    w.U32(main.totalFrames);
    // The frame count took the first 4 bytes of the kDmlhSize bytes.
    w.Zeros(kDmlhSize - 4);
    w.EndChunk(dmlhAt);
    w.EndChunk(odmlAt);
    w.EndChunk(hdrlAt);
    at.moviSize = w.BeginList(kFccList, kFccMovi);
    // The list type follows the 4-byte size field, whose position BeginList returned.
    at.moviFourcc = at.moviSize + 4;
    w.EndChunk(at.moviSize);
    w.EndChunk(riffAt);
    at.riffSize = riffAt;
    // The movi list is closed empty and comes last, so its first chunk belongs at this offset.
    at.end = w.Size();
    return w.Take();
}

std::vector<uint8_t> BuildStdIndexHeader(int stream, DWORD chunkId, uint64_t baseOffset, uint32_t capacity)
{
    ByteWriter w;
    w.U32(StdIndexId(stream));
    // The size leaves out the 8 bytes of id and size, and covers the full capacity, not just the
    // entries in use.
    w.U32(uint32_t(StdIndexBlockBytes(capacity) - 8));
    w.U16(2);  // wLongsPerEntry
    w.U8(0);   // bIndexSubType
    w.U8(AVI_INDEX_OF_CHUNKS);
    w.U32(0);  // nEntriesInUse, raised as entries are filled in
    w.U32(chunkId);
    w.U64(baseOffset);  // qwBaseOffset
    w.U32(0);           // dwReserved3
    return w.Take();
}

// The flag marks frames that are not key frames and shares the size field, so size must leave that
// bit clear. A delta frame of 500 bytes is read back by ReadStdIndexEntry as size 500, key false.
void PutStdIndexEntry(std::vector<uint8_t>& out, uint32_t dataOffset, uint32_t size, bool key)
{
    uint8_t e[kStdIndexEntrySize];
    win32::PutLE32(e, dataOffset);                                    // dwOffset: the chunk's data
    win32::PutLE32(e + 4, size | (key ? 0 : kStdIndexDeltaFrame));    // dwSize
    out.insert(out.end(), e, e + sizeof e);
}

StdIndexEntry ReadStdIndexEntry(const uint8_t* at)
{
    const uint32_t size = win32::GetLE32(at + 4);
    return {win32::GetLE32(at), size & ~kStdIndexDeltaFrame, (size & kStdIndexDeltaFrame) == 0};
}

void PutIdx1Entry(std::vector<uint8_t>& out, DWORD chunkId, bool key, uint32_t chunkOffset, uint32_t size)
{
    uint8_t e[kIdx1EntrySize];
    win32::PutLE32(e, chunkId);                          // dwChunkId
    // The opposite sense to the standard index: here the flag marks key frames, and it has a field
    // of its own.
    win32::PutLE32(e + 4, key ? AVIIF_KEYFRAME : 0);     // dwFlags
    win32::PutLE32(e + 8, chunkOffset);                  // dwChunkOffset
    win32::PutLE32(e + 12, size);                        // dwChunkLength
    out.insert(out.end(), e, e + sizeof e);
}

std::vector<uint8_t> BuildSuperIndexEntry(uint64_t offset, uint32_t size, uint32_t duration)
{
    ByteWriter w;
    w.U64(offset);    // qwOffset
    w.U32(size);      // dwSize
    w.U32(duration);  // dwDuration
    return w.Take();
}

}  // namespace vfw
