#include "platform/vfw/avi_writer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/vfw/bitmap_format.h"
#include "platform/vfw/byte_writer.h"
#include "platform/vfw/failure.h"

namespace vfw {
namespace {

constexpr uint64_t kDefaultSegmentLimit = uint64_t(1) << 30;
std::atomic<uint64_t> g_segmentLimit{kDefaultSegmentLimit};

HRESULT Refuse(HRESULT hr, const std::string& path, const char* why)
{
    SetFailure("write", path, 0, why);
    return hr;
}

bool NeedsFormat(const AVISTREAMINFOA& info)
{
    return info.fccType == streamtypeVIDEO || info.fccType == streamtypeAUDIO;
}

DWORD ChunkIdFor(int stream, const AVISTREAMINFOA& info, const std::vector<uint8_t>& format)
{
    if (info.fccType == streamtypeTEXT) return ChunkId(stream, 't', 'x');
    if (info.fccType == streamtypeAUDIO) return ChunkId(stream, 'w', 'b');
    BitmapFormat bitmap;
    if (info.fccType == streamtypeVIDEO && ReadBitmapFormat(format.data(), format.size(), bitmap) &&
        bitmap.compression == BI_RGB)
        return ChunkId(stream, 'd', 'b');
    return ChunkId(stream, 'd', 'c');
}

size_t MaxSampleBytes()
{
    return size_t(std::min<uint64_t>(uint64_t(256) << 20, SegmentLimit() / 4));
}

}  // namespace

uint64_t SegmentLimit()
{
    return g_segmentLimit.load();
}

void SetSegmentLimitForTesting(uint64_t bytes)
{
    g_segmentLimit = bytes ? bytes : kDefaultSegmentLimit;
}

std::unique_ptr<AviWriter> AviWriter::Create(const std::string& path, HRESULT& hr)
{
    std::unique_ptr<AviWriter> writer(new AviWriter);
    if (!writer->m_sink.Create(path)) {
        hr = AVIERR_FILEOPEN;
        return nullptr;
    }
    hr = writer->RewriteHead();
    if (hr != AVIERR_OK) return nullptr;
    return writer;
}

AviWriter::~AviWriter()
{
    Finish();
}

int AviWriter::VideoStream() const
{
    for (size_t i = 0; i < m_streams.size(); ++i)
        if (m_streams[i].info.fccType == streamtypeVIDEO) return int(i);
    return -1;
}

namespace {

// A side of the frame rectangle; one that is not positive or leaves the 32-bit signed range
// tells no size, and the bitmap format's is taken instead.
DWORD FrameSpan(LONG from, LONG to)
{
    const int64_t span = int64_t(to) - from;
    return span > 0 && span <= INT32_MAX ? DWORD(span) : 0;
}

}  // namespace

MainHead AviWriter::CurrentMainHead() const
{
    MainHead m;
    m.flags = AVIF_ISINTERLEAVED | (m_hasIdx1 ? AVIF_HASINDEX | AVIF_TRUSTCKTYPE : 0);
    m.firstSegmentFrames = m_firstSegmentFrames;
    m.totalFrames = m_totalFrames;
    for (const Stream& s : m_streams)
        m.suggestedBufferSize = std::max(m.suggestedBufferSize, s.info.dwSuggestedBufferSize);
    const int video = VideoStream();
    if (video < 0) return m;
    const AVISTREAMINFOA& info = m_streams[video].info;
    m.microSecPerFrame = DWORD(std::llround(1e6 * info.dwScale / info.dwRate));
    m.width = FrameSpan(info.rcFrame.left, info.rcFrame.right);
    m.height = FrameSpan(info.rcFrame.top, info.rcFrame.bottom);
    BitmapFormat bitmap;
    const std::vector<uint8_t>& format = m_streams[video].format;
    if ((m.width == 0 || m.height == 0) && ReadBitmapFormat(format.data(), format.size(), bitmap)) {
        m.width = DWORD(std::abs(bitmap.width));
        m.height = DWORD(std::abs(bitmap.height));
    }
    const double seconds = double(m_totalFrames) * info.dwScale / info.dwRate;
    if (seconds > 0) m.maxBytesPerSec = DWORD(std::min<double>(UINT32_MAX, std::ceil(m_sampleBytes / seconds)));
    return m;
}

// While no sample is written the head may change freely: it is rebuilt and written whole. When
// that fails the head on disk is in doubt, so it is written again before anything else is.
HRESULT AviWriter::RewriteHead()
{
    std::vector<StreamHead> heads;
    for (const Stream& s : m_streams) heads.push_back({&s.info, &s.format, s.chunkId});
    HeadOffsets offsets;
    const std::vector<uint8_t> bytes = BuildHead(CurrentMainHead(), heads, offsets);
    m_headInDoubt = true;
    if (!m_sink.Overwrite(0, bytes.data(), bytes.size()) || !m_sink.Truncate(bytes.size())) return AVIERR_FILEWRITE;
    m_head = offsets;
    m_segment = Segment{0, 0, m_head.moviSize, m_head.moviFourcc, {}};
    m_headInDoubt = false;
    return AVIERR_OK;
}

HRESULT AviWriter::AddStream(const AVISTREAMINFOA& info, int& index)
{
    if (m_dataStarted) return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "stream added after samples");
    if (int(m_streams.size()) >= kMaxStreams) return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "too many streams");
    if (info.dwRate == 0 || info.dwScale == 0) return Refuse(AVIERR_BADPARAM, m_sink.Path(), "no sample rate");
    if (info.dwSampleSize != 0) return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "fixed-size samples");
    Stream s;
    s.info = info;
    s.info.dwLength = 0;
    s.chunkId = ChunkIdFor(int(m_streams.size()), s.info, s.format);
    m_streams.push_back(s);
    const HRESULT hr = RewriteHead();
    if (hr != AVIERR_OK) {
        m_streams.pop_back();
        return hr;
    }
    index = int(m_streams.size()) - 1;
    return AVIERR_OK;
}

HRESULT AviWriter::SetFormat(int stream, const uint8_t* format, size_t size)
{
    Stream& s = m_streams[stream];
    if (size > kMaxFormatBytes) return Refuse(AVIERR_BADSIZE, m_sink.Path(), "format too large");
    std::vector<uint8_t> bytes(format, format + size);
    BitmapFormat bitmap;
    if (s.info.fccType == streamtypeVIDEO && !ReadBitmapFormat(bytes.data(), bytes.size(), bitmap))
        return Refuse(AVIERR_BADFORMAT, m_sink.Path(), "not a bitmap format");
    if (m_dataStarted) {
        if (s.hasFormat && bytes == s.format) return AVIERR_OK;
        return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "format change after samples");
    }
    const Stream before = s;
    s.format = std::move(bytes);
    s.hasFormat = true;
    s.chunkId = ChunkIdFor(stream, s.info, s.format);
    const HRESULT hr = RewriteHead();
    if (hr != AVIERR_OK) s = before;
    return hr;
}

HRESULT AviWriter::SetCompression(int stream, DWORD handler, DWORD quality)
{
    Stream& s = m_streams[stream];
    if (s.info.fccHandler == handler && s.info.dwQuality == quality) return AVIERR_OK;
    if (m_dataStarted) return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "compressor change after samples");
    const Stream before = s;
    s.info.fccHandler = handler;
    s.info.dwQuality = quality;
    const HRESULT hr = RewriteHead();
    if (hr != AVIERR_OK) s = before;
    return hr;
}

std::vector<DWORD> AviWriter::ChunkIds() const
{
    std::vector<DWORD> ids;
    for (const Stream& s : m_streams) ids.push_back(s.chunkId);
    return ids;
}

bool AviWriter::FitsSegment(int stream, uint64_t bytes, uint64_t newEntries) const
{
    if (m_segment.entries.empty()) return true;
    uint64_t indexBytes = 0;
    for (size_t i = 0; i < m_streams.size(); ++i) {
        const uint64_t n = m_streams[i].segmentEntries + (int(i) == stream ? newEntries : 0);
        if (n > 0) indexBytes += StdIndexBytes(n);
    }
    if (m_segment.number == 0) indexBytes += Idx1Bytes(m_segment.entries.size() + newEntries);
    return m_sink.End() + bytes + indexBytes - m_segment.riffStart <= SegmentLimit();
}

HRESULT AviWriter::CheckWrite(int stream, LONG position, size_t size, uint64_t& gap) const
{
    const Stream& s = m_streams[stream];
    const std::string& path = m_sink.Path();
    if (m_finished) return Refuse(AVIERR_BADHANDLE, path, "file finished");
    if (NeedsFormat(s.info) && !s.hasFormat) return Refuse(AVIERR_BADFORMAT, path, "no format set");
    if (position < 0) return Refuse(AVIERR_BADPARAM, path, "negative position");
    if (size > MaxSampleBytes()) return Refuse(AVIERR_BADSIZE, path, "sample too large");
    const uint64_t next = uint64_t(s.info.dwStart) + s.info.dwLength;
    gap = uint64_t(position) > next ? uint64_t(position) - next : 0;
    if (gap > kMaxGapSamples) return Refuse(AVIERR_BADPARAM, path, "position too far ahead");
    if (next + gap + 1 > uint64_t(INT32_MAX)) return Refuse(AVIERR_BADPARAM, path, "stream full");
    return AVIERR_OK;
}

// Empty samples up to the position, then the sample itself, in one write.
bool AviWriter::AppendChunks(int stream, uint64_t gap, const uint8_t* data, size_t size)
{
    const DWORD id = m_streams[stream].chunkId;
    ByteWriter fill;
    for (uint64_t i = 0; i < gap; ++i) {
        fill.U32(id);
        fill.U32(0);
    }
    ByteWriter header;
    header.U32(id);
    header.U32(uint32_t(size));
    static const uint8_t kPad = 0;
    return m_sink.Append({
        {const_cast<uint8_t*>(fill.Data().data()), fill.Size()},
        {const_cast<uint8_t*>(header.Data().data()), header.Size()},
        {const_cast<uint8_t*>(data), size},
        {const_cast<uint8_t*>(&kPad), size & 1},
    });
}

void AviWriter::Record(int stream, uint64_t at, uint64_t gap, size_t size, bool key)
{
    Stream& s = m_streams[stream];
    uint32_t offset = uint32_t(at - m_segment.moviFourcc);
    const bool fillKey = s.info.fccType != streamtypeVIDEO;  // a missing video frame repeats the last
    for (uint64_t i = 0; i < gap; ++i, offset += 8) m_segment.entries.push_back({offset, 0, uint16_t(stream), fillKey});
    const bool uncompressed = (s.chunkId >> 16) == (DWORD('d') | DWORD('b') << 8);  // every such frame stands alone
    m_segment.entries.push_back({offset, uint32_t(size), uint16_t(stream), key || uncompressed});
    s.info.dwLength += DWORD(gap + 1);
    s.segmentEntries += uint32_t(gap + 1);
    s.info.dwSuggestedBufferSize = std::max(s.info.dwSuggestedBufferSize, DWORD(size));
    if (stream == VideoStream()) {
        m_totalFrames += DWORD(gap + 1);
        if (m_segment.number == 0) m_firstSegmentFrames += DWORD(gap + 1);
    }
}

HRESULT AviWriter::Write(int stream, LONG position, const uint8_t* data, size_t size, bool key, LONG& placedAt)
{
    uint64_t gap = 0;
    HRESULT hr = CheckWrite(stream, position, size, gap);
    if (hr != AVIERR_OK) return hr;
    if (m_headInDoubt && (hr = RewriteHead()) != AVIERR_OK) return hr;
    if (!m_segmentOpen || !FitsSegment(stream, 8 * gap + 8 + size + (size & 1), gap + 1)) {
        hr = NextSegment();
        if (hr != AVIERR_OK) return hr;
    }
    const uint64_t at = m_sink.End();
    if (!AppendChunks(stream, gap, data, size)) return AVIERR_FILEWRITE;

    Stream& s = m_streams[stream];
    const Stream before = s;
    const DWORD framesBefore[2] = {m_firstSegmentFrames, m_totalFrames};
    Record(stream, at, gap, size, key);
    if (!PatchCounters(stream)) {
        // Undo, so that the caller's retry does not store the sample twice.
        m_segment.entries.resize(m_segment.entries.size() - size_t(gap + 1));
        s = before;
        m_firstSegmentFrames = framesBefore[0];
        m_totalFrames = framesBefore[1];
        m_sink.Truncate(at);
        PatchCounters(stream);
        return AVIERR_FILEWRITE;
    }
    m_dataStarted = true;
    m_sampleBytes += size;
    placedAt = LONG(s.info.dwStart + s.info.dwLength - 1);
    return AVIERR_OK;
}

// Keeps the sizes and lengths in the head true after every sample, so that the file as it
// stands is a complete AVI without index, which readers scan.
bool AviWriter::PatchCounters(int stream)
{
    const Stream& s = m_streams[stream];
    const HeadOffsets::Stream& at = m_head.streams[stream];
    const MainHead main = CurrentMainHead();
    return PatchSizes() && m_sink.Overwrite32(at.strhLength, s.info.dwLength) &&
           m_sink.Overwrite32(at.strhSuggestedBufferSize, s.info.dwSuggestedBufferSize) &&
           m_sink.Overwrite32(m_head.avihSuggestedBufferSize, main.suggestedBufferSize) &&
           m_sink.Overwrite32(m_head.avihTotalFrames, main.firstSegmentFrames) &&
           m_sink.Overwrite32(m_head.dmlhTotalFrames, main.totalFrames);
}

bool AviWriter::PatchSizes()
{
    const uint64_t end = m_sink.End();
    return m_sink.Overwrite32(m_segment.riffStart + 4, uint32_t(end - (m_segment.riffStart + 8))) &&
           m_sink.Overwrite32(m_segment.moviSizeAt, uint32_t(end - (m_segment.moviSizeAt + 4)));
}

HRESULT AviWriter::NextSegment()
{
    if (m_segmentOpen) {
        for (const Stream& s : m_streams)
            if (s.superEntries >= kSuperIndexEntries)
                return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "file size limit reached");
        const HRESULT hr = CloseSegment();
        if (hr != AVIERR_OK) return hr;
    }
    return OpenSegment();
}

// The end of a segment: one ix## per stream inside movi, then idx1 for the first segment.
std::vector<uint8_t> AviWriter::SegmentTail(uint64_t moviEnd, std::vector<SuperEntry>& added, uint64_t& moviTail) const
{
    ByteWriter tail;
    for (size_t i = 0; i < m_streams.size(); ++i) {
        if (m_streams[i].segmentEntries == 0) continue;
        const std::vector<uint8_t> ix =
            BuildStdIndex(int(i), m_streams[i].chunkId, m_segment.moviFourcc, m_segment.entries);
        added.push_back({int(i), moviEnd + tail.Size(), uint32_t(ix.size())});
        tail.Bytes(ix.data(), ix.size());
    }
    moviTail = tail.Size();
    if (m_segment.number == 0) {
        const std::vector<uint8_t> idx1 = BuildIdx1(m_segment.entries, ChunkIds());
        tail.Bytes(idx1.data(), idx1.size());
    }
    return tail.Take();
}

bool AviWriter::PointSuperIndexes(const std::vector<SuperEntry>& added)
{
    for (const SuperEntry& e : added) {
        const Stream& s = m_streams[e.stream];
        const HeadOffsets::Stream& at = m_head.streams[e.stream];
        const std::vector<uint8_t> entry = BuildSuperIndexEntry(e.offset, e.size, s.segmentEntries);
        if (!m_sink.Overwrite(at.indxFirstEntry + uint64_t(s.superEntries) * kSuperIndexEntrySize, entry.data(),
                              entry.size()) ||
            !m_sink.Overwrite32(at.indxEntriesInUse, s.superEntries + 1))
            return false;
    }
    return true;
}

// Ends the current segment. Its indexes are written before the head refers to them, so a
// writer killed in between leaves a file that is read without them.
HRESULT AviWriter::CloseSegment()
{
    const uint64_t moviEnd = m_sink.End();
    std::vector<SuperEntry> added;
    uint64_t moviTail = 0;
    if (!m_sink.Append(SegmentTail(moviEnd, added, moviTail))) return AVIERR_FILEWRITE;

    const uint64_t end = m_sink.End();
    bool ok = PointSuperIndexes(added) &&
              m_sink.Overwrite32(m_segment.moviSizeAt, uint32_t(moviEnd + moviTail - (m_segment.moviSizeAt + 4))) &&
              m_sink.Overwrite32(m_segment.riffStart + 4, uint32_t(end - (m_segment.riffStart + 8)));
    if (ok && m_segment.number == 0) {
        m_hasIdx1 = true;
        ok = m_sink.Overwrite32(m_head.avihFlags, CurrentMainHead().flags);
        if (!ok) m_hasIdx1 = false;
    }
    if (!ok) {
        // Back to the segment as it was: the head no longer refers to the cut-off tail.
        for (const SuperEntry& e : added)
            m_sink.Overwrite32(m_head.streams[e.stream].indxEntriesInUse, m_streams[e.stream].superEntries);
        m_sink.Truncate(moviEnd);
        PatchSizes();
        return AVIERR_FILEWRITE;
    }
    for (Stream& s : m_streams) {
        if (s.segmentEntries > 0) ++s.superEntries;
        s.segmentEntries = 0;
    }
    m_segment.entries.clear();
    m_segment.entries.shrink_to_fit();
    m_segmentOpen = false;
    return AVIERR_OK;
}

HRESULT AviWriter::OpenSegment()
{
    const uint64_t start = m_sink.End();
    ByteWriter w;
    const size_t riffAt = w.BeginList(kFccRiff, kFccAvix);
    const size_t moviAt = w.BeginList(kFccList, kFccMovi);
    w.EndChunk(moviAt);
    w.EndChunk(riffAt);
    if (!m_sink.Append(w.Data())) return AVIERR_FILEWRITE;
    m_segment = Segment{m_segment.number + 1, start, start + moviAt, start + moviAt + 4, {}};
    m_segmentOpen = true;
    return AVIERR_OK;
}

void AviWriter::Finish()
{
    if (m_finished || !m_sink.IsOpen()) return;
    m_finished = true;
    if (m_segmentOpen) CloseSegment();
    m_sink.Overwrite32(m_head.avihMaxBytesPerSec, CurrentMainHead().maxBytesPerSec);
    m_sink.Close();
}

}  // namespace vfw
