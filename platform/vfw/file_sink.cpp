#include "platform/vfw/file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/vfw/failure.h"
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

bool FileSink::AppendAt(uint64_t at, const std::vector<iovec>& pieces)
{
    if (m_fd < 0) return Fail("write", EBADF);
    if (at > m_end) return Fail("write", EINVAL);
    std::vector<iovec> left(pieces);
    size_t first = 0;
    while (first < left.size()) {
        if (left[first].iov_len == 0) {
            ++first;
            continue;
        }
        const int count = int(std::min<size_t>(left.size() - first, IOV_MAX));
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::pwritev(m_fd, &left[first], count, off_t(at)); });
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            Truncate(m_end);
            return Fail("write", error);
        }
        at += uint64_t(n);
        for (size_t done = size_t(n); done > 0;) {
            const size_t step = std::min(done, left[first].iov_len);
            left[first].iov_base = static_cast<char*>(left[first].iov_base) + step;
            left[first].iov_len -= step;
            done -= step;
            if (left[first].iov_len == 0) ++first;
        }
    }
    m_end = std::max(m_end, at);
    return true;
}

bool FileSink::Append(const std::vector<uint8_t>& bytes)
{
    return Append({iovec{const_cast<uint8_t*>(bytes.data()), bytes.size()}});
}

bool FileSink::Overwrite(uint64_t at, const void* data, size_t size)
{
    if (m_fd < 0) return Fail("write", EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::pwrite(m_fd, p, size, off_t(at)); });
        if (n <= 0) return Fail("write", n < 0 ? errno : ENOSPC);
        p += n;
        at += uint64_t(n);
        size -= size_t(n);
    }
    if (at > m_end) m_end = at;
    return true;
}

bool FileSink::Read(uint64_t at, void* data, size_t size)
{
    if (m_fd < 0) return Fail("read", EBADF);
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::pread(m_fd, p, size, off_t(at)); });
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
