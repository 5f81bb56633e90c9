/*
 * Feeds libavformat's AVI demuxer from an already open ReadOnlyFile and hands out the packets of
 * one video stream. The constructor builds the I/O context, opens the format over it and picks the
 * stream; NextVideoPacket then pulls packets, which makes the library call Read and Seek. Both
 * callbacks work on m_position. The ReadOnlyFile is held by reference and must outlive this
 * object.
 */
#include "tools/camexport/recording_input.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
}

#include "tools/camcaptions/read_error.h"
#include "tools/camexport/avio_position.h"
#include "tools/camexport/export_error.h"

namespace camexport {
namespace {

constexpr int kIoBufferBytes = 64 * 1024;

}  // namespace

int RecordingInput::Read(void* opaque, uint8_t* into, int size)
{
    auto* self = static_cast<RecordingInput*>(opaque);
    // The min keeps the unsigned subtraction from wrapping when a seek went past the end: in a
    // 1000-byte file, position 990 leaves 10 bytes and position 1200 leaves 0.
    const uint64_t left = self->m_file.Size() - std::min(self->m_position, self->m_file.Size());
    // Returning fewer bytes than asked is allowed; libavformat calls again for the rest.
    const size_t n = size_t(std::min<uint64_t>({uint64_t(size), left, camcaptions::ReadOnlyFile::kWindowBytes}));
    if (n == 0) return AVERROR_EOF;
    try {
        std::copy_n(self->m_file.Bytes(self->m_position, n), n, into);
    } catch (const camcaptions::ReadError& e) {
        // An exception must not pass through the C library's frames, so its text is kept here for
        // NextVideoPacket to throw.
        self->m_readProblem = e.what();
        return AVERROR(EIO);
    }
    self->m_position += n;
    return int(n);
}

int64_t RecordingInput::Seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<RecordingInput*>(opaque);
    const int64_t to = SeekTarget(int64_t(self->m_position), int64_t(self->m_file.Size()), offset, whence);
    if (to >= 0 && (whence & ~AVSEEK_FORCE) != AVSEEK_SIZE) self->m_position = uint64_t(to);
    return to;
}

RecordingInput::RecordingInput(camcaptions::ReadOnlyFile& file) : m_file(file)
{
    const std::string& path = file.Path();
    m_io = NewIoContext(kIoBufferBytes, false, this, &RecordingInput::Read, nullptr, &RecordingInput::Seek);
    AVFormatContext* format = m_io ? avformat_alloc_context() : nullptr;
    if (!format) throw ExportError(path, "not enough memory to read it");
    format->pb = m_io.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The file is known to be AVI; no other reader is tried on it. A failed open frees the context.
    int result = avformat_open_input(&format, nullptr, av_find_input_format("avi"), nullptr);
    // A failed open has set the pointer to null, so this reset leaves nothing to be freed a second
    // time.
    m_format.reset(format);
    if (result < 0) throw ExportError(path, "cannot read it as AVI: " + LibraryError(result));
    // The header tells the streams' kinds; only the video is read from here on.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        // The first video stream wins; a second one is discarded like sound or text.
        if (m_video < 0 && m_format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            m_video = int(i);
        else
            m_format->streams[i]->discard = AVDISCARD_ALL;
    }
    if (m_video < 0) throw ExportError(path, "holds no video stream");
    if ((result = avformat_find_stream_info(m_format.get(), nullptr)) < 0)
        throw ExportError(path, "cannot read its streams: " + LibraryError(result));
}

const AVStream* RecordingInput::Video() const
{
    return m_format->streams[m_video];
}

bool RecordingInput::NextVideoPacket(AVPacket* packet)
{
    for (;;) {
        // av_read_frame does not release what the packet held before, so each turn does, including
        // after a skipped packet.
        av_packet_unref(packet);
        const int result = av_read_frame(m_format.get(), packet);
        if (result == AVERROR_EOF) return false;
        // Checked before the library's result, because the file's own message says more than a
        // plain I/O error.
        if (!m_readProblem.empty()) throw ExportError(m_readProblem);
        if (result < 0) throw ExportError(m_file.Path(), "cannot read the video: " + LibraryError(result));
        if (packet->stream_index == m_video) return true;
    }
}

}  // namespace camexport
