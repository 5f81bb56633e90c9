/*
 * Creates a new file and lets libavformat mux Matroska into it through the WriteBytes and Seek
 * callbacks, which share m_position and m_size. The calls go in order: AddStream for each stream,
 * WriteHeader, Write per packet, Finish, then Keep. Until Keep or Discard sets m_settled, the
 * destructor calls RemoveOwnFile. Errors from the library pass through Check, which prefers the
 * errno saved by WriteBytes to the library's own code.
 */
#include "tools/camexport/matroska_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "platform/win32/retry.h"
#include "platform/win32/safe_open.h"
#include "tools/camexport/avio_position.h"
#include "tools/camexport/export_error.h"

namespace camexport {
namespace {

constexpr int kIoBufferBytes = 256 * 1024;

std::string FolderOf(const std::string& path)
{
    // "/a/b.mkv" gives "/a", "/b.mkv" gives "/", and a bare "b.mkv" gives ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int MatroskaOutput::WriteBytes(void* opaque, uint8_t* data, int size)
{
    // pwrite takes its offset from m_position and ignores the descriptor's own, so Seek only has
    // to change that number. The loop goes on after a short write until the whole buffer is out.
    auto* self = static_cast<MatroskaOutput*>(opaque);
    for (int done = 0; done < size;) {
        const ssize_t n = win32::RetryOnInterrupt(
            [&] { return ::pwrite(self->m_fd.Get(), data + done, size_t(size - done), off_t(self->m_position)); });
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is recorded as a full disk.
            self->m_writeError = n < 0 ? errno : ENOSPC;
            return AVERROR(self->m_writeError);
        }
        done += int(n);
        self->m_position += uint64_t(n);
        // Writing back into the file leaves the size alone: 10 bytes at position 0 of a 100-byte
        // file keep m_size at 100.
        self->m_size = std::max(self->m_size, self->m_position);
    }
    return size;
}

int64_t MatroskaOutput::Seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<MatroskaOutput*>(opaque);
    const int64_t to = SeekTarget(int64_t(self->m_position), int64_t(self->m_size), offset, whence);
    // AVSEEK_SIZE only asks for the size and must not move the position. AVSEEK_FORCE is a flag
    // added to whence, so it is masked off before comparing.
    if (to >= 0 && (whence & ~AVSEEK_FORCE) != AVSEEK_SIZE) self->m_position = uint64_t(to);
    return to;
}

// O_EXCL makes the file new or fails: no existing file, folder or link of that name is touched.
MatroskaOutput::MatroskaOutput(const std::string& path) : m_path(path)
{
    // lstat also sees a link whose target is gone. This look only gives an early answer; O_EXCL
    // below decides if the name appears in between.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) throw ExportError(path, "exists already; camexport never replaces a file");
    // The folder synced at the end is the one the entry was made in.
    win32::OpenedFile opened = win32::OpenNamedFile(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666,
                                                    std::nullopt, win32::KeepFolder::kYes);
    if (!opened.fd.Valid()) {
        if (opened.error == EEXIST) throw ExportError(path, "exists already; camexport never replaces a file");
        throw ExportError(path, "cannot create", opened.error);
    }
    m_fd = std::move(opened.fd);
    m_folder = std::move(opened.folder);
    m_io = NewIoContext(kIoBufferBytes, true, this, nullptr, &MatroskaOutput::WriteBytes, &MatroskaOutput::Seek);
    AVFormatContext* format = nullptr;
    if (!m_io || avformat_alloc_output_context2(&format, nullptr, "matroska", nullptr) < 0) {
        // A constructor that throws gets no destructor call, so the new file has to be removed
        // here.
        RemoveOwnFile();
        throw ExportError(path, "not enough memory to write it");
    }
    m_format.reset(format);
    m_format->pb = m_io.get();
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
}

MatroskaOutput::~MatroskaOutput()
{
    if (!m_settled) RemoveOwnFile();
}

int MatroskaOutput::Discard()
{
    // Set before the removal, so the destructor does not try again even when unlink fails.
    m_settled = true;
    return RemoveOwnFile();
}

// Only the file this export made: the name may have been given to another file meanwhile.
int MatroskaOutput::RemoveOwnFile()
{
    // Device and inode of the open descriptor are compared with those of the name, so m_fd must
    // still be open here. A name that is gone, or now belongs to another file, counts as success.
    struct stat own {}, named {};
    if (!m_fd.Valid() || ::fstat(m_fd.Get(), &own) != 0) return m_fd.Valid() ? errno : EBADF;
    if (::lstat(m_path.c_str(), &named) != 0) return errno == ENOENT ? 0 : errno;
    if (own.st_dev != named.st_dev || own.st_ino != named.st_ino) return 0;
    return ::unlink(m_path.c_str()) == 0 ? 0 : errno;
}

void MatroskaOutput::Check(int result, const char* what)
{
    if (result >= 0) return;
    if (m_writeError) throw ExportError(m_path, what, m_writeError);
    throw ExportError(m_path, std::string(what) + ": " + LibraryError(result));
}

int MatroskaOutput::AddStream(const AVCodecParameters& parameters)
{
    AVStream* stream = avformat_new_stream(m_format.get(), nullptr);
    if (!stream) throw ExportError(m_path, "not enough memory to write it");
    Check(avcodec_parameters_copy(stream->codecpar, &parameters), "cannot describe a stream");
    stream->codecpar->codec_tag = 0;  // Matroska names codecs its own way
    return stream->index;
}

void MatroskaOutput::WriteHeader()
{
    AVDictionary* options = nullptr;
    // Uncompressed frames keep their bitmap format, as AVI has them.
    av_dict_set(&options, "allow_raw_vfw", "1", 0);
    const int result = avformat_write_header(m_format.get(), &options);
    // avformat_write_header leaves the options it did not use in the dictionary; they are freed
    // before Check can throw.
    av_dict_free(&options);
    Check(result, "cannot write");
}

void MatroskaOutput::Write(AVPacket* packet, int64_t timeBaseNum, int64_t timeBaseDen)
{
    const AVRational from{int(timeBaseNum), int(timeBaseDen)};
    // The muxer may change a stream's time base in WriteHeader, so it is read per packet. With a
    // base of 1/1000, a pts of 3 counted in 1/25 becomes 120.
    av_packet_rescale_ts(packet, from, m_format->streams[packet->stream_index]->time_base);
    // The byte position in the source file means nothing in the new one.
    packet->pos = -1;
    // Packets may be held back to interleave the streams by dts, so an error here can come from an
    // earlier packet.
    Check(av_interleaved_write_frame(m_format.get(), packet), "cannot write");
}

void MatroskaOutput::Finish()
{
    Check(av_write_trailer(m_format.get()), "cannot write");
    // The trailer may still sit in the I/O buffer; it must reach the file before fsync. The
    // context's error field then tells of a failed write that no return value reported.
    avio_flush(m_io.get());
    Check(m_io->error, "cannot write");
    if (::fsync(m_fd.Get()) != 0) throw ExportError(m_path, "cannot make durable", errno);
    // Syncing the file covers its contents, but its name lives in the folder, which needs a sync
    // of its own.
    if (!m_folder.Valid() || ::fsync(m_folder.Get()) != 0)
        throw ExportError(FolderOf(m_path), "cannot make the new entry durable", m_folder.Valid() ? errno : EACCES);
}

// Open until here, so a copy given up after Finish is still known by its inode.
void MatroskaOutput::Keep()
{
    if (::close(m_fd.Release()) != 0) throw ExportError(m_path, "cannot close", errno);
    m_settled = true;
}

}  // namespace camexport
