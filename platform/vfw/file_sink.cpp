#include "platform/vfw/file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/vfw/failure.h"
#include "platform/win32/little_endian.h"
#include "platform/win32/safe_open.h"
#include "platform/win32/share_lock.h"

namespace vfw {
namespace {

bool GrantsNoWrite(const struct stat& st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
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
    // The name comes from the controller: another user's link, a pipe, a device or a folder is
    // refused, and the open never blocks.
    win32::OpenedFile opened = win32::OpenNamedFile(path.c_str(), O_RDWR | O_CREAT, 0666);
    if (!opened.fd.Valid()) return Fail("open", opened.error);
    // A file whose permission bits grant no write access is read-only, also for root.
    if (GrantsNoWrite(opened.status)) return Fail("open", EACCES);
    m_fd = opened.fd.Release();
    // Writing with other writers denied: a sealing or a second recording of the same file fails.
    const win32::ShareResult share = win32::AcquireShareMode(m_fd, win32::kShareRead | win32::kShareWrite,
                                                             win32::kShareWrite);
    if (share != win32::ShareResult::kGranted) {
        const int error = share == win32::ShareResult::kViolation ? EBUSY : errno;
        Close();
        return Fail("share", error);
    }
    // Emptied only once the share check has passed, so a denied open never damages the file.
    if (::ftruncate(m_fd, 0) != 0) {
        const int error = errno;
        Close();
        return Fail("truncate", error);
    }
    m_end = 0;
    return true;
}

bool FileSink::Append(const std::vector<iovec>& pieces)
{
    if (m_fd < 0) return Fail("write", EBADF);
    std::vector<iovec> left(pieces);
    size_t first = 0;
    uint64_t at = m_end;
    while (first < left.size()) {
        if (left[first].iov_len == 0) {
            ++first;
            continue;
        }
        const int count = int(std::min<size_t>(left.size() - first, IOV_MAX));
        const ssize_t n = ::pwritev(m_fd, &left[first], count, off_t(at));
        if (n < 0 && errno == EINTR) continue;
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
    m_end = at;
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
        const ssize_t n = ::pwrite(m_fd, p, size, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail("write", n < 0 ? errno : ENOSPC);
        p += n;
        at += uint64_t(n);
        size -= size_t(n);
    }
    if (at > m_end) m_end = at;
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
    int rc;
    do rc = ::ftruncate(m_fd, off_t(size));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) return Fail("truncate", errno);
    m_end = size;
    return true;
}

void FileSink::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

}  // namespace vfw
