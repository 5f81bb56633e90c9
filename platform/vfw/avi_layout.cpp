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
    w.U16(4);  // wLongsPerEntry
    w.U8(0);   // bIndexSubType
    w.U8(AVI_INDEX_OF_INDEXES);
    at.indxEntriesInUse = w.Size();
    w.U32(0);  // nEntriesInUse, raised as segments are closed
    w.U32(chunkId);
    w.Zeros(12);  // dwReserved[3]
    at.indxFirstEntry = w.Size();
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
    at.streams.assign(streams.size(), {});
    const size_t riffAt = w.BeginList(kFccRiff, kFccAvi);
    const size_t hdrlAt = w.BeginList(kFccList, kFccHdrl);
    PutMainHeader(w, main, DWORD(streams.size()), at);
    for (size_t i = 0; i < streams.size(); ++i) PutStreamList(w, streams[i], at.streams[i]);
    const size_t odmlAt = w.BeginList(kFccList, kFccOdml);
    const size_t dmlhAt = w.BeginChunk(kFccDmlh);
    at.dmlhTotalFrames = w.Size();
    w.U32(main.totalFrames);
    w.Zeros(kDmlhSize - 4);
    w.EndChunk(dmlhAt);
    w.EndChunk(odmlAt);
    w.EndChunk(hdrlAt);
    at.moviSize = w.BeginList(kFccList, kFccMovi);
    at.moviFourcc = at.moviSize + 4;
    w.EndChunk(at.moviSize);
    w.EndChunk(riffAt);
    at.riffSize = riffAt;
    at.end = w.Size();
    return w.Take();
}

size_t StdIndexBytes(size_t entries)
{
    return 8 + kStdIndexHeader + 8 * entries;
}

std::vector<uint8_t> BuildStdIndex(int stream, DWORD chunkId, uint64_t moviFourcc,
                                   const std::vector<IndexEntry>& entries)
{
    uint32_t count = 0;
    for (const IndexEntry& e : entries) count += e.stream == stream;
    ByteWriter w;
    const size_t sizeAt = w.BeginChunk(StdIndexId(stream));
    w.U16(2);  // wLongsPerEntry
    w.U8(0);   // bIndexSubType
    w.U8(AVI_INDEX_OF_CHUNKS);
    w.U32(count);  // nEntriesInUse
    w.U32(chunkId);
    w.U64(moviFourcc);  // qwBaseOffset
    w.U32(0);           // dwReserved3
    for (const IndexEntry& e : entries) {
        if (e.stream != stream) continue;
        w.U32(e.offset + 8);  // dwOffset: the chunk's data
        w.U32(e.size | (e.key ? 0 : kStdIndexDeltaFrame));
    }
    w.EndChunk(sizeAt);
    return w.Take();
}

size_t Idx1Bytes(size_t entries)
{
    return 8 + 16 * entries;
}

std::vector<uint8_t> BuildIdx1(const std::vector<IndexEntry>& entries, const std::vector<DWORD>& chunkIds)
{
    ByteWriter w;
    const size_t sizeAt = w.BeginChunk(kFccIdx1);
    for (const IndexEntry& e : entries) {
        w.U32(chunkIds[e.stream]);               // dwChunkId
        w.U32(e.key ? AVIIF_KEYFRAME : 0);       // dwFlags
        w.U32(e.offset);                         // dwChunkOffset
        w.U32(e.size);                           // dwChunkLength
    }
    w.EndChunk(sizeAt);
    return w.Take();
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
