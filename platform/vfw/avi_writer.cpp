/*
 * Writes an AVI file sample by sample and keeps its sizes and counters true on disk as it grows.
 * Create writes a head without streams; adding a stream or setting its format or compression
 * rebuilds that head, which is possible only until the first sample is stored. After that the head
 * is patched in place at the offsets held in m_head. Write checks the position, then adds to the
 * last sample or has StoreSample reserve index room, append the chunks, and update counters and
 * index, starting a new RIFF segment when the open one is full. A store that fails while appending
 * or indexing is rolled back in memory and on disk. Finish, which the destructor also runs, closes
 * the segment and hands the file to the syncer.
 */
#include "platform/vfw/avi_writer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/vfw/avi_writer_limits.h"
#include "platform/vfw/bitmap_format.h"
#include "platform/vfw/byte_writer.h"
#include "platform/vfw/failure.h"
#include "platform/vfw/idx1_writer.h"

namespace vfw {
namespace {

// 1 GiB, which keeps the RIFF and movi sizes that PatchSizes writes well inside their 32 bits.
constexpr uint64_t kDefaultSegmentLimit = uint64_t(1) << 30;
std::atomic<uint64_t> g_segmentLimit{kDefaultSegmentLimit};

// The other stream types, text among them, may be written without a format.
bool NeedsFormat(const AVISTREAMINFOA& info)
{
    return info.fccType == streamtypeVIDEO || info.fccType == streamtypeAUDIO;
}

// Depends on the format, so SetFormat works it out again: a BI_RGB format makes stream 0's id
// "00db". StoreSample later tells uncompressed frames by that id alone.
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

}  // namespace

uint64_t SegmentLimit()
{
    return g_segmentLimit.load();
}

void SetSegmentLimitForTesting(uint64_t bytes)
{
    // Zero brings the default back.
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
    // Made last: when the head cannot be written, the destructor's Finish finds no syncer and
    // simply closes the sink.
    writer->m_syncer =
        std::make_unique<FileSyncer>(writer->m_sink.Descriptor(), writer->m_sink.FolderDescriptor(), path);
    return writer;
}

AviWriter::~AviWriter()
{
    Finish();
}

// The first video stream, or -1. Only this one feeds the frame counts, frame size and frame time
// of the main header; further video streams do not.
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
    // Taken in 64 bits, since two LONGs can lie further apart than a LONG holds: from -2147483648
    // to 2147483647 the span is 4294967295, which yields 0.
    const int64_t span = int64_t(to) - from;
    return span > 0 && span <= INT32_MAX ? DWORD(span) : 0;
}

}  // namespace

MainHead AviWriter::CurrentMainHead() const
{
    MainHead m;
    // The index flags appear only while idx1 is in the file, so CloseSegment must set m_hasIdx1
    // before it asks for them.
    m.flags = AVIF_ISINTERLEAVED | (m_hasIdx1 ? AVIF_HASINDEX | AVIF_TRUSTCKTYPE : 0);
    m.firstSegmentFrames = m_firstSegmentFrames;
    m.totalFrames = m_totalFrames;
    for (const Stream& s : m_streams)
        m.suggestedBufferSize = std::max(m.suggestedBufferSize, s.info.dwSuggestedBufferSize);
    const int video = VideoStream();
    if (video < 0) return m;
    const AVISTREAMINFOA& info = m_streams[video].info;
    // At 30000/1001 frames per second this is 1001000000 / 30000, rounded to 33367. AddStream has
    // refused a zero rate, so the division holds.
    m.microSecPerFrame = DWORD(std::llround(1e6 * info.dwScale / info.dwRate));
    m.width = FrameSpan(info.rcFrame.left, info.rcFrame.right);
    m.height = FrameSpan(info.rcFrame.top, info.rcFrame.bottom);
    BitmapFormat bitmap;
    const std::vector<uint8_t>& format = m_streams[video].format;
    // One unusable side is enough to take both from the bitmap. Its height is negative for
    // top-down rows, hence the abs.
    if ((m.width == 0 || m.height == 0) && ReadBitmapFormat(format.data(), format.size(), bitmap)) {
        m.width = DWORD(std::abs(bitmap.width));
        m.height = DWORD(std::abs(bitmap.height));
    }
    // The sample bytes of all streams are spread over the video's duration: 3000000 bytes and 60
    // frames at 30 per second give 1500000. Without frames the field stays 0, and the cap keeps
    // the conversion to DWORD in range.
    const double seconds = double(m_totalFrames) * info.dwScale / info.dwRate;
    if (seconds > 0) m.maxBytesPerSec = DWORD(std::min<double>(UINT32_MAX, std::ceil(double(m_sampleBytes) / seconds)));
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
    // Raised before the disk is touched and lowered only at the end, so either failure below
    // leaves it set and Write rebuilds the head first.
    m_headInDoubt = true;
    // The cut removes the tail of a longer earlier head, as when a format is replaced by a shorter
    // one.
    if (!m_sink.Overwrite(0, bytes.data(), bytes.size()) || !m_sink.Truncate(bytes.size())) return AVIERR_FILEWRITE;
    m_sink.KeepHead(bytes);
    m_head = offsets;
    // A new head moves the movi list, so the first segment and the indexes start over from the new
    // offsets. That loses nothing, as no sample is stored yet.
    m_segment = Segment{0, 0, m_head.moviSize, m_head.moviFourcc, 0};
    for (Stream& s : m_streams) s.index.BeginSegment(m_head.moviFourcc, true);
    m_headInDoubt = false;
    return AVIERR_OK;
}

HRESULT AviWriter::AddStream(const AVISTREAMINFOA& info, int& index)
{
    if (m_dataStarted) return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "stream added after samples");
    if (int(m_streams.size()) >= kMaxStreams) return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "too many streams");
    // Later code divides by the rate, so a zero must not get into m_streams.
    if (info.dwRate == 0 || info.dwScale == 0) return Refuse(AVIERR_BADPARAM, m_sink.Path(), "no sample rate");
    if (info.dwSampleSize != 0) return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "fixed-size samples");
    Stream s;
    s.info = info;
    // The writer counts the length itself and ignores the caller's; dwStart is kept as given.
    s.info.dwLength = 0;
    s.chunkId = ChunkIdFor(int(m_streams.size()), s.info, s.format);
    // Added before the rewrite because RewriteHead builds from m_streams, and taken out again when
    // that fails.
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
        // Setting the same format again is accepted after samples too; only a real change is
        // refused.
        if (s.hasFormat && bytes == s.format) return AVIERR_OK;
        return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "format change after samples");
    }
    // The rewrite reads the stream's new state, so the old one is kept for putting back on
    // failure.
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
    // An unchanged setting succeeds at any time and spares the rewrite.
    if (s.info.fccHandler == handler && s.info.dwQuality == quality) return AVIERR_OK;
    if (m_dataStarted) return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "compressor change after samples");
    const Stream before = s;
    s.info.fccHandler = handler;
    s.info.dwQuality = quality;
    const HRESULT hr = RewriteHead();
    if (hr != AVIERR_OK) s = before;
    return hr;
}

// Where the stream's super index lies in the head. The offsets come from m_head, so a place taken
// before RewriteHead is stale after it.
IndexPlace AviWriter::Place(int stream) const
{
    const HeadOffsets::Stream& at = m_head.streams[stream];
    return {stream, m_streams[stream].chunkId, at.indxEntriesInUse, at.indxFirstEntry};
}

// Whether bytes more, with index entries more, fit the open segment with keepFree to spare.
// The indexes of the segment are reserved in it already, except the first segment's idx1.
bool AviWriter::FitsSegment(uint64_t bytes, uint64_t newEntries, uint64_t keepFree) const
{
    // An empty segment takes any sample; otherwise one above the limit would open segment after
    // segment.
    if (m_segment.samples == 0) return true;
    // With 100 samples stored and one more to come, idx1 will need 8 + 16 * 101 = 1624 bytes.
    const uint64_t idx1 = m_segment.number == 0 ? Idx1Bytes(m_segment.samples + newEntries) : 0;
    return m_sink.End() + bytes + idx1 + keepFree - m_segment.riffStart <= SegmentLimit();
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
    // With the stream's next position at 3, position 5 leaves a gap of 2. A position at or before
    // 3 leaves none, and a sample stored for it still goes to 3.
    gap = uint64_t(position) > next ? uint64_t(position) - next : 0;
    if (gap > kMaxGapSamples) return Refuse(AVIERR_BADPARAM, path, "position too far ahead");
    // Keeps every position within a LONG, which placedAt needs. The sum is in 64 bits and cannot
    // wrap.
    if (next + gap + 1 > uint64_t(INT32_MAX)) return Refuse(AVIERR_BADPARAM, path, "stream full");
    return AVIERR_OK;
}

// Empty samples up to the position, then the sample itself, in one write.
bool AviWriter::AppendChunks(int stream, uint64_t gap, const uint8_t* data, size_t size)
{
    const DWORD id = m_streams[stream].chunkId;
    ByteWriter fill;
    // An empty sample is a bare 8-byte header with size 0.
    for (uint64_t i = 0; i < gap; ++i) {
        fill.U32(id);
        fill.U32(0);
    }
    ByteWriter header;
    header.U32(id);
    header.U32(uint32_t(size));
    static const uint8_t kPad = 0;
    // Chunks are padded to an even length, while the header keeps the true size: a gap of 2 and 5
    // data bytes make 16 + 8 + 5 + 1 = 30 bytes.
    return m_sink.Append({
        {const_cast<uint8_t*>(fill.Data().data()), fill.Size()},
        {const_cast<uint8_t*>(header.Data().data()), header.Size()},
        {const_cast<uint8_t*>(data), size},
        {const_cast<uint8_t*>(&kPad), size & 1},
    });
}

// Gap samples count in full, for lengths and for frames. It changes memory only; PatchCounters
// brings the head on disk up to date.
void AviWriter::Record(int stream, uint64_t gap, size_t size)
{
    Stream& s = m_streams[stream];
    s.info.dwLength += DWORD(gap + 1);
    m_segment.samples += gap + 1;
    s.info.dwSuggestedBufferSize = std::max(s.info.dwSuggestedBufferSize, DWORD(size));
    if (stream == VideoStream()) {
        m_totalFrames += DWORD(gap + 1);
        if (m_segment.number == 0) m_firstSegmentFrames += DWORD(gap + 1);
    }
}

AviWriter::Saved AviWriter::Save(int stream) const
{
    return {m_streams[stream], m_segment, m_firstSegmentFrames, m_totalFrames, m_sink.End()};
}

// Back to the state before a failed write, on disk too, so that the caller's retry does not
// store the sample twice.
void AviWriter::Restore(int stream, const Saved& saved)
{
    // Memory goes back first and the file is cut next, because the two writes that follow take
    // their values from these members and from the sink's end.
    m_streams[stream] = saved.stream;
    m_segment = saved.segment;
    m_firstSegmentFrames = saved.firstSegmentFrames;
    m_totalFrames = saved.totalFrames;
    m_sink.Truncate(saved.end);
    PatchCounters(stream, false);
    m_streams[stream].index.WriteCounts(m_sink, Place(stream));
}

HRESULT AviWriter::Write(int stream, LONG position, const uint8_t* data, size_t size, bool key, LONG& placedAt)
{
    uint64_t gap = 0;
    HRESULT hr = CheckWrite(stream, position, size, gap);
    if (hr != AVIERR_OK) return hr;
    if (m_headInDoubt && (hr = RewriteHead()) != AVIERR_OK) return hr;
    if (AddsToLastSample(stream, position)) {
        hr = AddToLastSample(stream, data, size);
        if (hr == AVIERR_OK) placedAt = position;
        return hr;
    }
    hr = StoreSample(stream, gap, data, size, key);
    if (hr != AVIERR_OK) return hr;
    // From here on streams, formats and compression are fixed. A failed first write does not get
    // this far, so they can still change.
    m_dataStarted = true;
    m_sampleBytes += size;
    const Stream& s = m_streams[stream];
    // The place the sample really got, which differs from the position asked for when that lay
    // before the end of the stream.
    placedAt = LONG(s.info.dwStart + s.info.dwLength - 1);
    return AVIERR_OK;
}

// The index block first when one is needed, then the chunks, the head's counters, and the
// index entries last: a reader never finds an entry for a chunk that is not there.
HRESULT AviWriter::StoreSample(int stream, uint64_t gap, const uint8_t* data, size_t size, bool key)
{
    const uint64_t chunkBytes = 8 * gap + 8 + Padded(size);
    const uint64_t blockBytes = m_segmentOpen ? m_streams[stream].index.BlockBytesFor(gap + 1) : 0;
    // Also true after a segment was closed but the next could not be opened, so a retry opens it
    // here.
    if (!m_segmentOpen || !FitsSegment(blockBytes + chunkBytes, gap + 1, GrowthRoom())) {
        const HRESULT hr = NextSegment();
        if (hr != AVIERR_OK) return hr;
    }
    Stream& s = m_streams[stream];
    // Asked again because NextSegment may have run since: a new segment needs a new index block,
    // and each block takes a super index entry.
    if (s.index.BlockBytesFor(gap + 1) != 0 && s.index.SuperIndexFull())
        return Refuse(AVIERR_UNSUPPORTED, m_sink.Path(), "file size limit reached");
    // Taken after any change of segment, so a rollback stays in the new one, and before ReserveFor
    // changes the index.
    const Saved saved = Save(stream);
    const DWORD suggestedBefore = s.info.dwSuggestedBufferSize;
    const IndexPlace place = Place(stream);
    if (!s.index.ReserveFor(m_sink, place, gap + 1)) return AVIERR_FILEWRITE;
    // Read after the reservation, which may have moved the end. The first gap header, or the
    // sample's own, lands here.
    const uint64_t at = m_sink.End();
    bool ok = AppendChunks(stream, gap, data, size);
    if (ok) {
        // Must come before PatchCounters, which writes out the counts raised here.
        Record(stream, gap, size);
        // Every uncompressed frame stands alone; a missing video frame repeats the one before.
        const bool uncompressed = (s.chunkId >> 16) == (DWORD('d') | DWORD('b') << 8);
        const bool gapKey = s.info.fccType != streamtypeVIDEO;
        // The head's counters go out together, after the index entries they lead to.
        ok = Batched([&] {
            return PatchCounters(stream, s.info.dwSuggestedBufferSize != suggestedBefore) &&
                   s.index.Add(m_sink, place, at, gap, uint32_t(size), key || uncompressed, gapKey);
        });
        // The sample's header follows the gap's: with a gap of 2 it is at + 16. If the batch
        // failed, Restore brings the former value back with the rest of the stream.
        s.last = {true, at + 8 * gap, uint32_t(size), key || uncompressed};
    }
    if (!ok) {
        Restore(stream, saved);
        return AVIERR_FILEWRITE;
    }
    NoteWritten();
    return AVIERR_OK;
}

// Keeps the sizes and lengths in the head true after every sample, so that the file as it
// stands is a complete AVI, which readers scan when they do not go by the indexes.
bool AviWriter::PatchCounters(int stream, bool suggestedSizeGrew)
{
    const Stream& s = m_streams[stream];
    const HeadOffsets::Stream& at = m_head.streams[stream];
    if (!PatchSizes() || !m_sink.Overwrite32(at.strhLength, s.info.dwLength)) return false;
    const MainHead main = CurrentMainHead();
    if (suggestedSizeGrew && (!m_sink.Overwrite32(at.strhSuggestedBufferSize, s.info.dwSuggestedBufferSize) ||
                              !m_sink.Overwrite32(m_head.avihSuggestedBufferSize, main.suggestedBufferSize)))
        return false;
    // The main header counts the first segment's frames and dmlh all of them: 1000 frames there
    // and 500 in the next give 1000 and 1500.
    if (stream != VideoStream()) return true;
    return m_sink.Overwrite32(m_head.avihTotalFrames, main.firstSegmentFrames) &&
           m_sink.Overwrite32(m_head.dmlhTotalFrames, main.totalFrames);
}

// A size counts from just behind its own field. For an empty 24-byte segment the RIFF size is 24 -
// 8 = 16 and the movi size 24 - 20 = 4. The end must still be the end of the movi list, so this
// does not fit once idx1 follows it.
bool AviWriter::PatchSizes()
{
    const uint64_t end = m_sink.End();
    return m_sink.Overwrite32(m_segment.riffStart + 4, uint32_t(end - (m_segment.riffStart + 8))) &&
           m_sink.Overwrite32(m_segment.moviSizeAt, uint32_t(end - (m_segment.moviSizeAt + 4)));
}

void AviWriter::NoteWritten()
{
    double recorded = 0;  // where the stream furthest on stands, in seconds
    // A stream of 90 samples at 30 per second that starts at 0 stands at 3 seconds.
    for (const Stream& s : m_streams)
        recorded = std::max(recorded, double(uint64_t(s.info.dwStart) + s.info.dwLength) * s.info.dwScale / s.info.dwRate);
    if (m_syncer) m_syncer->Written(recorded);
}

std::optional<Failure> AviWriter::TakeSyncFailure()
{
    return m_syncer ? m_syncer->TakeFailure() : std::nullopt;
}

HRESULT AviWriter::NextSegment()
{
    // A failed close leaves the segment open, so the next attempt closes it again before opening
    // another.
    if (m_segmentOpen) {
        const HRESULT hr = CloseSegment();
        if (hr != AVIERR_OK) return hr;
    }
    return OpenSegment();
}

// Ends the open segment: the unused room of its index blocks becomes JUNK, and the first
// segment gets its idx1, built from its standard indexes on disk.
HRESULT AviWriter::CloseSegment()
{
    // From here on no sample of this segment grows, also when the close fails half way.
    for (Stream& s : m_streams) s.last.open = false;
    // Has to precede idx1, which is built from the finished indexes.
    for (size_t i = 0; i < m_streams.size(); ++i)
        if (!m_streams[i].index.EndBlock(m_sink, Place(int(i)))) return AVIERR_FILEWRITE;
    if (m_segment.number == 0) {
        const uint64_t moviEnd = m_sink.End();
        std::vector<Idx1Source> sources;
        for (const Stream& s : m_streams) sources.push_back({s.chunkId, s.index.FirstSegmentBlocks()});
        bool ok = AppendIdx1(m_sink, sources);
        m_hasIdx1 = ok;
        // Only the RIFF size grows, as idx1 lies outside the movi list.
        ok = ok && m_sink.Overwrite32(m_segment.riffStart + 4, uint32_t(m_sink.End() - (m_segment.riffStart + 8))) &&
             m_sink.Overwrite32(m_head.avihFlags, CurrentMainHead().flags);
        if (!ok) {
            // Back to the segment as it was: the head no longer refers to the cut-off idx1.
            m_hasIdx1 = false;
            // The flags are withdrawn before the cut, and PatchSizes then returns the RIFF size to
            // the old end.
            m_sink.Overwrite32(m_head.avihFlags, CurrentMainHead().flags);
            m_sink.Truncate(moviEnd);
            PatchSizes();
            return AVIERR_FILEWRITE;
        }
    }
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
    // The members below change only once the new lists are in the file; on failure the segment
    // stays closed and a later write tries again.
    if (!m_sink.Append(w.Data())) return AVIERR_FILEWRITE;
    m_segment = Segment{m_segment.number + 1, start, start + moviAt, start + moviAt + 4, 0};
    for (Stream& s : m_streams) s.index.BeginSegment(m_segment.moviFourcc, false);
    m_segmentOpen = true;
    return AVIERR_OK;
}

void AviWriter::Finish()
{
    if (m_finished || !m_sink.IsOpen()) return;
    // Set before the closing work, so that CheckWrite refuses samples and a second call returns at
    // once, even when closing fails.
    m_finished = true;
    if (m_segmentOpen) CloseSegment();
    // PatchCounters does not maintain this field, so its final value is written here.
    m_sink.Overwrite32(m_head.avihMaxBytesPerSec, CurrentMainHead().maxBytesPerSec);
    if (!m_syncer) {
        m_sink.Close();
        return;
    }
    // With a syncer the sink is not closed here: the file passes on, together with the callback
    // that waits for it.
    m_sink.HandOver();
    FileSyncer::Finish(std::move(m_syncer), std::move(m_whenDurable));
}

}  // namespace vfw
