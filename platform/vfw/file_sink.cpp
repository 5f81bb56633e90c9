/*
 * Writes a file through one descriptor at explicit offsets, with m_end as the end that appends
 * start from. A copy of the file's first bytes, m_head, is kept equal to what was written there.
 * Between BeginBatch and CommitBatch small overwrites of the head are queued and then merged over
 * that copy into few writes, while other writes go out at once, so what the head points to is
 * written before the head. Failing calls record their cause through Fail and return false.
 */
#include "platform/vfw/file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/vfw/failure.h"
#include "platform/win32/io_pieces.h"
#include "platform/win32/little_endian.h"
#include "platform/win32/retry.h"
#include "platform/win32/safe_open.h"
#include "platform/win32/share_lock.h"

namespace vfw {
namespace {

// The step of Create that failed, as its failure names it.
const char* OperationOf(win32::OpenFailure failure)
{
    switch (failure) {
    case win32::OpenFailure::kShareViolation:
    case win32::OpenFailure::kShareLock:
        return "share";
    case win32::OpenFailure::kTruncate:
        return "truncate";
    default:
        return "open";
    }
}

}  // namespace

FileSink::~FileSink()
{
    Close();
}

bool FileSink::Fail(const char* operation, int error)
{
    SetFailure(operation, m_path, error);
    return false;
}

bool FileSink::Create(const std::string& path)
{
    m_path = path;
    if (path.empty()) return Fail("open", ENOENT);
    // The name comes from the controller: another user's link, a pipe, a device, a folder or a
    // read-only file is refused, and the open never blocks. Writing with other writers denied:
    // a sealing or a second recording of the same file fails.
    const win32::ShareMode share{win32::kShareRead | win32::kShareWrite, win32::kShareWrite};
    // The folder synced later is the one the entry was made in; one that cannot be read is not
    // synced.
    win32::OpenedFile opened =
        win32::OpenNamedFile(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666, share, win32::KeepFolder::kYes);
    if (!opened.fd.Valid()) return Fail(OperationOf(opened.failure), opened.error);
    m_fd = opened.fd.Release();
    m_end = 0;
    m_folderFd = opened.folder.Release();
    return true;
}

bool FileSink::Append(const std::vector<iovec>& pieces)
{
    return AppendAt(m_end, pieces);
}

// `at` may lie before m_end but not past it, which would leave a hole. A 5-byte sample in a chunk
// at 100 ends at 113 and its pad at 114; adding 3 bytes at 113 replaces the pad and moves m_end to
// 116.
bool FileSink::AppendAt(uint64_t at, const std::vector<iovec>& pieces)
{
    if (m_fd < 0) return Fail("write", EBADF);
    if (at > m_end) return Fail("write", EINVAL);
    std::vector<iovec> left(pieces);
    iovec* rest = left.data();
    int count = int(left.size());
    // A piece may be empty, like the pad of an even-sized sample; a write of nothing but empty
    // pieces would return 0 and count as a full disk below.
    win32::SkipDone(rest, count, 0);
    while (count > 0) {
        const ssize_t n =
            win32::RetryOnInterrupt([&] { return ::pwritev(m_fd, rest, std::min(count, IOV_MAX), off_t(at)); });
        if (n <= 0) {
            // The error is taken before Truncate, whose own call can change errno. m_end still
            // holds the old end here, so the cut removes whatever part got past it.
            const int error = n < 0 ? errno : ENOSPC;
            Truncate(m_end);
            return Fail("write", error);
        }
        at += uint64_t(n);
        win32::SkipDone(rest, count, size_t(n));
    }
    m_end = std::max(m_end, at);
    return true;
}

bool FileSink::Append(const std::vector<uint8_t>& bytes)
{
    return Append({iovec{const_cast<uint8_t*>(bytes.data()), bytes.size()}});
}

// Raises m_end after each partial write, so it also covers what a failed call left behind; nothing
// is rolled back. Callers bring m_head up to date.
bool FileSink::WriteAt(uint64_t at, const void* data, size_t size)
{
    if (m_fd < 0) return Fail("write", EBADF);
    const char* p = static_cast<const char*>(data);
    for (uint64_t to = at; size > 0;) {
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::pwrite(m_fd, p, size, off_t(to)); });
        if (n <= 0) return Fail("write", n < 0 ? errno : ENOSPC);
        p += n;
        to += uint64_t(n);
        size -= size_t(n);
        if (to > m_end) m_end = to;
    }
    return true;
}

bool FileSink::Overwrite(uint64_t at, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // True here means queued only: file and m_head stay unchanged until CommitBatch.
    if (m_batching && InHead(at, size) && size <= sizeof(Patch::bytes)) {
        Patch& patch = m_batch.emplace_back();
        patch.at = at;
        patch.size = uint8_t(size);
        std::copy_n(bytes, size, patch.bytes);
        return true;
    }
    if (!WriteAt(at, data, size)) return false;
    if (at < m_head.size()) std::copy_n(bytes, std::min<uint64_t>(size, m_head.size() - at), m_head.begin() + ptrdiff_t(at));
    return true;
}

// `bytes` must be what the file holds from offset 0, since offsets into m_head are used as file
// offsets.
void FileSink::KeepHead(const std::vector<uint8_t>& bytes)
{
    m_head = bytes;
}

void FileSink::BeginBatch()
{
    m_batching = true;
    m_batch.clear();
}

void FileSink::DropBatch()
{
    m_batching = false;
    m_batch.clear();
}

// Patches closer than this to each other go out in one write, with the head's bytes between.
constexpr uint64_t kBatchGap = 512;

// m_head takes over a run only once it is written. After a failed run the remaining ones are
// discarded, while earlier runs stay in the file.
bool FileSink::CommitBatch()
{
    m_batching = false;
    m_byPlace.resize(m_batch.size());
    for (size_t i = 0; i < m_byPlace.size(); ++i) m_byPlace[i] = i;
    std::sort(m_byPlace.begin(), m_byPlace.end(), [&](size_t a, size_t b) { return m_batch[a].at < m_batch[b].at; });
    bool ok = true;
    for (size_t first = 0; ok && first < m_byPlace.size();) {
        const uint64_t from = m_batch[m_byPlace[first]].at;
        uint64_t to = from;
        m_run.clear();
        size_t next = first;
        // With 4-byte patches at 48, 140 and 3000, the first two form one write of bytes 48 to
        // 144; 3000 lies beyond 144 + 512 and starts the next run.
        for (; next < m_byPlace.size() && m_batch[m_byPlace[next]].at <= to + kBatchGap; ++next) {
            const Patch& p = m_batch[m_byPlace[next]];
            to = std::max<uint64_t>(to, p.at + p.size);
            m_run.push_back(m_byPlace[next]);
        }
        std::sort(m_run.begin(), m_run.end());  // in the order written, so a later patch wins
        m_runBytes.assign(m_head.begin() + ptrdiff_t(from), m_head.begin() + ptrdiff_t(to));
        for (size_t i : m_run)
            std::copy_n(m_batch[i].bytes, m_batch[i].size, m_runBytes.begin() + ptrdiff_t(m_batch[i].at - from));
        ok = WriteAt(from, m_runBytes.data(), m_runBytes.size());
        if (ok) std::copy(m_runBytes.begin(), m_runBytes.end(), m_head.begin() + ptrdiff_t(from));
        first = next;
    }
    m_batch.clear();
    return ok;
}

bool FileSink::Read(uint64_t at, void* data, size_t size)
{
    if (m_fd < 0) return Fail("read", EBADF);
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::pread(m_fd, p, size, off_t(at)); });
        // Zero means the file ended before `size` bytes; errno is not set then, so EIO stands in.
        if (n <= 0) return Fail("read", n < 0 ? errno : EIO);
        p += n;
        at += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

bool FileSink::Overwrite32(uint64_t at, uint32_t value)
{
    uint8_t bytes[4];
    win32::PutLE32(bytes, value);
    return Overwrite(at, bytes, sizeof bytes);
}

bool FileSink::Truncate(uint64_t size)
{
    if (m_fd < 0) return Fail("truncate", EBADF);
    if (win32::RetryOnInterrupt([&] { return ::ftruncate(m_fd, off_t(size)); }) != 0) return Fail("truncate", errno);
    m_end = size;
    return true;
}

// Closes nothing: whoever took both descriptors beforehand must close them. Later writes here fail
// with EBADF.
void FileSink::HandOver()
{
    if (m_fd >= 0) win32::ReleaseShareMode(m_fd);
    m_fd = -1;
    m_folderFd = -1;
}

void FileSink::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (m_folderFd >= 0) ::close(m_folderFd);
    m_folderFd = -1;
}

}  // namespace vfw
