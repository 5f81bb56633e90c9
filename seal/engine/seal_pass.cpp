// The sealing pass: reads a file once, feeding the CRC and the consumers, and appends the
// trailer at its end; a file changed meanwhile by a program that ignores the share modes gets no
// seal, and no step takes away bytes this pass did not write.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/win32/retry.h"
#include "seal/engine/content_reader.h"
#include "seal/engine/cut_back.h"
#include "seal/engine/engine_io.h"
#include "seal/engine/seal_engine.h"
#include "seal/engine/trailer_reader.h"

namespace seal {
namespace {

constexpr size_t kPassBuffer = 4096;
constexpr size_t kAviHeaderSize = 12;  // "RIFF", the RIFF size, "AVI "
constexpr size_t kAviFormAt = 8;

struct Stamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t mtimeNs = 0;
};

Stamp StampOf(const struct stat& st)
{
    return {uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool StampOf(int fd, Stamp& stamp)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    stamp = StampOf(st);
    return true;
}

// Whether `path` names the open file now (following links).
bool NamedBy(int fd, const std::string& path)
{
    struct stat named, open;
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

bool IsRiffAvi(int fd)
{
    BYTE header[kAviHeaderSize] = {};
    return ReadAt(fd, header, sizeof header, 0) == ssize_t(sizeof header) && std::memcmp(header, "RIFF", 4) == 0 &&
           std::memcmp(header + kAviFormAt, "AVI ", 4) == 0;
}

class Pass {
public:
    Pass(const std::string& path, const SealOptions& options, const win32::OpenedFile& opened)
        : m_path(path), m_options(options), m_fd(opened.fd.Get()), m_fallback(kPassBuffer),
          m_reading(options.reading ? *options.reading : m_fallback), m_atOpen(StampOf(opened.status))
    {
        m_outcome.length = m_atOpen.size;
    }

    SealOutcome Run();
    // Closes the file; a failure there fails a pass that had not failed yet.
    void Close(win32::UniqueFd& fd);
    SealOutcome& outcome() { return m_outcome; }

private:
    SealOutcome Fail(Step step, int error)
    {
        m_outcome.result = SealResult::kFailed;
        m_outcome.failure = Failure{step, m_path, error, win32::OpenFailure::kNone};
        return m_outcome;
    }
    SealOutcome Finish(SealResult result)
    {
        m_outcome.result = result;
        return m_outcome;
    }
    SealOutcome AppendTrailer(CCrc32& crc);
    void TakeBack(uint64_t start, std::span<const BYTE> ours);
    bool UnchangedSinceOpen(uint64_t bytesRead) const;
    bool SealedAsRead(uint64_t bytesRead) const;

    const std::string& m_path;
    const SealOptions& m_options;
    const int m_fd;
    InOrderReads m_fallback;
    Reading& m_reading;
    Stamp m_atOpen;
    bool m_wrote = false;  // written or cut: to be made durable
    SealOutcome m_outcome;
};

// Another program that ignores the share modes may have written to, cut or replaced the file
// while it was read: then the bytes read are not the file, and a seal would not hold for it.
bool Pass::UnchangedSinceOpen(uint64_t bytesRead) const
{
    Stamp now;
    return StampOf(m_fd, now) && now.size == bytesRead && now.size == m_atOpen.size &&
           now.mtimeNs == m_atOpen.mtimeNs && NamedBy(m_fd, m_path);
}

// After the trailer went to the end: the file is the bytes read and the trailer, and its name
// still names it.
bool Pass::SealedAsRead(uint64_t bytesRead) const
{
    Stamp now;
    return StampOf(m_fd, now) && now.size == bytesRead + kSealTrailerSize && NamedBy(m_fd, m_path);
}

SealOutcome Pass::Run()
{
    const TrailerAtEnd found = ReadTrailerAtEnd(m_fd, m_atOpen.size, false);
    if (found.tooShort) return Fail(Step::kTooShort, EINVAL);
    if (found.error) return Fail(Step::kReadTrailer, found.error);
    if (found.footer.dwMagic == m_options.magic && !m_options.force) return Finish(SealResult::kAlreadySealed);
    if (m_options.onlyAvi && !IsRiffAvi(m_fd)) return Fail(Step::kNotAvi, 0);

    uint64_t length = 0;
    if (const int error = LengthOf(m_fd, length)) return Fail(Step::kReadContent, error);
    CCrc32 crc(kCrc32Seed);
    const ContentRead read = ReadContent(m_fd, length, kToTheEnd, m_reading, crc, m_options.consumers);
    m_outcome.length = read.bytes;
    if (read.error) return Fail(Step::kReadContent, read.error);
    if (read.stopped) return Finish(SealResult::kStopped);
    if (!UnchangedSinceOpen(read.bytes)) return Fail(Step::kChanged, 0);
    return AppendTrailer(crc);
}

// The whole file has been read: the record and the footer go to its end in one write, so a
// killed process leaves a whole trailer or none.
SealOutcome Pass::AppendTrailer(CCrc32& crc)
{
    SealTrailer trailer;
    trailer.footer.dwMagic = m_options.magic;
    trailer.footer.dwRecordSize = kSealRecordSize;
    trailer.record.dwSize = kSealRecordSize;
    trailer.record.dwTimeStamp = DWORD(uint64_t(std::time(nullptr)));
    const auto stamp = trailer.record.StampBytes();
    crc.UpdateRun(stamp.data(), stamp.size());
    trailer.record.dwCrc = ~crc.m_dwCrc;
    m_outcome.stamp = trailer.record.dwTimeStamp;
    m_outcome.crc = trailer.record.dwCrc;
    const auto bytes = trailer.Encode();

    const uint64_t contentEnd = m_outcome.length;
    const Appended appended = AppendAll(m_fd, bytes.data(), bytes.size());
    m_wrote = m_wrote || appended.bytes > 0;
    if (appended.error) {
        // Only what this pass wrote may go, and only where it is sure to be the file's end.
        if (appended.bytes > 0) TakeBack(contentEnd, {bytes.data(), appended.bytes});
        return Fail(Step::kWriteTrailer, appended.error);
    }
    if (!SealedAsRead(contentEnd)) {
        TakeBack(contentEnd, bytes);
        return Fail(Step::kChanged, 0);
    }
    m_outcome.trailerWritten = true;
    if (::fsync(m_fd) != 0 && errno != EINVAL) return Fail(Step::kSync, errno);
    m_wrote = false;
    for (BlockConsumer* consumer : m_options.consumers) consumer->Consume(bytes);
    if (m_options.afterTrailer) {
        Failure after = m_options.afterTrailer->Finish(m_path, contentEnd + kSealTrailerSize);
        if (after) {
            m_outcome.result = SealResult::kFailed;
            m_outcome.failure = std::move(after);
            return m_outcome;
        }
    }
    return Finish(SealResult::kSealed);
}

// Takes the pass's own bytes off again. They went to the end the file had when they were
// written: after the content, unless another program appended first, and then where the
// write left the file's offset.
void Pass::TakeBack(uint64_t contentEnd, std::span<const BYTE> ours)
{
    uint64_t start = contentEnd;
    uint64_t length = 0;
    if (LengthOf(m_fd, length) != 0 || length != contentEnd + ours.size()) {
        const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
        start = end >= off_t(ours.size()) ? uint64_t(end) - ours.size() : contentEnd;
    }
    if (CutBackOwnBytes(m_fd, start, ours)) {
        m_wrote = true;
        return;
    }
    m_outcome.recordLeftAt = start;
    m_outcome.recordLeftBytes = ours.size();
}

void Pass::Close(win32::UniqueFd& fd)
{
    // A cut-back, or a trailer whose check failed, is made durable too; its failure is not
    // what the user needs to hear of then.
    if (m_wrote) ::fsync(m_fd);
    const int raw = fd.Release();
    if (::close(raw) != 0 && errno != EINTR && m_outcome.result != SealResult::kFailed) {
        m_outcome.result = SealResult::kFailed;
        m_outcome.failure = Failure{Step::kClose, m_path, errno, win32::OpenFailure::kNone};
    }
}

}  // namespace

SealOutcome Seal(const std::string& path, const SealOptions& options)
{
    win32::OpenedFile opened = OpenForSealing(path);
    if (!opened.fd.Valid()) {
        SealOutcome outcome;
        outcome.failure = Failure{Step::kOpen, path, opened.error, opened.failure};
        return outcome;
    }
    Pass pass(path, options, opened);
    try {
        pass.Run();
    } catch (const std::bad_alloc&) {
        pass.outcome().result = SealResult::kFailed;
        pass.outcome().failure = Failure{Step::kReadContent, path, ENOMEM, win32::OpenFailure::kNone};
    }
    pass.Close(opened.fd);
    return pass.outcome();
}

}  // namespace seal
