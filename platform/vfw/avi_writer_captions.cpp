// Captions written for one position share its sample, their texts in the order written. The
// sample is the file's last chunk as a rule, so it grows in place.
#include "platform/vfw/avi_writer.h"
#include "platform/vfw/avi_writer_limits.h"
#include "platform/vfw/byte_writer.h"

namespace vfw {
namespace {

constexpr DWORD kFccJunk = MakeFourCC('J', 'U', 'N', 'K');
const uint8_t kPad = 0;

}  // namespace

bool AviWriter::AddsToLastSample(int stream, LONG position) const
{
    const Stream& s = m_streams[stream];
    return s.info.fccType == streamtypeTEXT && s.last.open && m_segmentOpen &&
           uint64_t(position) + 1 == uint64_t(s.info.dwStart) + s.info.dwLength;
}

HRESULT AviWriter::AddToLastSample(int stream, const uint8_t* data, size_t size)
{
    Stream& s = m_streams[stream];
    const uint64_t grown = uint64_t(s.last.size) + size;
    if (grown > MaxSampleBytes()) return Refuse(AVIERR_BADSIZE, m_sink.Path(), "sample too large");
    const bool last = s.last.chunkAt + 8 + Padded(s.last.size) == m_sink.End();
    const uint64_t more = last ? Padded(grown) - Padded(s.last.size) : 8 + Padded(grown);
    if (!FitsSegment(more, 0, 0)) return Refuse(AVIERR_BADSIZE, m_sink.Path(), "segment full");
    const Stream before = s;
    const bool ok = last ? GrowLastChunk(stream, data, size) : MoveLastChunkToEnd(stream, data, size);
    if (!ok) {
        s = before;
        return AVIERR_FILEWRITE;
    }
    m_sampleBytes += size;
    return AVIERR_OK;
}

// The data goes after the chunk, then its size and its index entry are raised. At every step
// the chunk holds the earlier captions whole.
bool AviWriter::GrowLastChunk(int stream, const uint8_t* data, size_t size)
{
    Stream& s = m_streams[stream];
    const uint64_t oldEnd = m_sink.End();
    const uint64_t dataEnd = s.last.chunkAt + 8 + s.last.size;
    const uint32_t oldSize = s.last.size;
    const uint32_t grown = uint32_t(oldSize + size);
    if (!m_sink.AppendAt(dataEnd, {{const_cast<uint8_t*>(data), size}, {const_cast<uint8_t*>(&kPad), grown & 1}}))
        return false;
    s.last.size = grown;
    const bool sizeGrew = grown > s.info.dwSuggestedBufferSize;
    s.info.dwSuggestedBufferSize = std::max(s.info.dwSuggestedBufferSize, DWORD(grown));
    if (m_sink.Overwrite32(s.last.chunkAt + 4, grown) && Batched([&] {
            return PatchCounters(stream, sizeGrew) && s.index.RewriteLast(m_sink, s.last.chunkAt, grown, s.last.key);
        })) {
        NoteWritten();
        return true;
    }
    s.index.RewriteLast(m_sink, s.last.chunkAt, oldSize, s.last.key);
    m_sink.Overwrite32(s.last.chunkAt + 4, oldSize);
    m_sink.Truncate(oldEnd);
    if (oldSize & 1) m_sink.Overwrite(dataEnd, &kPad, 1);
    PatchSizes();
    return false;
}

// Something followed the sample (the first frame after captions written before it): the
// sample is written again at the end with the new data, the index points there, and the old
// chunk becomes JUNK. A writer killed in between leaves the earlier captions twice, never none.
bool AviWriter::MoveLastChunkToEnd(int stream, const uint8_t* data, size_t size)
{
    Stream& s = m_streams[stream];
    const uint64_t at = m_sink.End();
    const LastSample old = s.last;
    const uint32_t grown = uint32_t(old.size + size);
    ByteWriter header;
    header.U32(s.chunkId);
    header.U32(grown);
    const bool written =
        m_sink.Append(header.Data()) && CopyToEnd(old.chunkAt + 8, old.size) &&
        m_sink.Append({{const_cast<uint8_t*>(data), size}, {const_cast<uint8_t*>(&kPad), grown & 1}});
    if (!written) {
        m_sink.Truncate(at);
        return false;
    }
    s.last.chunkAt = at;
    s.last.size = grown;
    const bool sizeGrew = grown > s.info.dwSuggestedBufferSize;
    s.info.dwSuggestedBufferSize = std::max(s.info.dwSuggestedBufferSize, DWORD(grown));
    if (Batched([&] { return PatchCounters(stream, sizeGrew) && s.index.RewriteLast(m_sink, at, grown, old.key); }) &&
        m_sink.Overwrite32(old.chunkAt, kFccJunk)) {
        NoteWritten();
        return true;
    }
    m_sink.Overwrite32(old.chunkAt, s.chunkId);
    s.index.RewriteLast(m_sink, old.chunkAt, old.size, old.key);
    m_sink.Truncate(at);
    PatchSizes();
    return false;
}

bool AviWriter::CopyToEnd(uint64_t from, uint64_t size)
{
    std::vector<uint8_t> piece(size_t(std::min<uint64_t>(size, 64 * 1024)));
    for (uint64_t done = 0; done < size;) {
        const size_t n = size_t(std::min<uint64_t>(size - done, piece.size()));
        piece.resize(n);
        if (!m_sink.Read(from + done, piece.data(), n) || !m_sink.Append(piece)) return false;
        done += n;
    }
    return true;
}

}  // namespace vfw
