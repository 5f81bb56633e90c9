#include "client/exchange_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/win32/retry.h"
#include "platform/win32/safe_open.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/unique_fd.h"

namespace camrelay::detail {
namespace {

constexpr int kSafeOpen = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// A plain file, checked on the open descriptor, so it cannot be swapped after the check.
bool IsPlainFile(int fd, const std::string& path, struct stat* st, std::string* error)
{
    if (::fstat(fd, st) != 0) return win32::Fail(error, win32::ErrnoText("stat", path, errno));
    if (!S_ISREG(st->st_mode)) return win32::Fail(error, path + " is not a plain file");
    return true;
}

// Writes every piece from the file's start on; false with errno set when that fails.
bool WriteAllAt(int fd, iovec* pieces, int count)
{
    off_t at = 0;
    while (count > 0) {
        if (pieces->iov_len == 0) {
            ++pieces, --count;
            continue;
        }
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::pwritev(fd, pieces, count, at); });
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        at += n;
        for (size_t done = size_t(n); done > 0 && count > 0;) {
            const size_t step = std::min(done, pieces->iov_len);
            pieces->iov_base = static_cast<uint8_t*>(pieces->iov_base) + step;
            pieces->iov_len -= step;
            done -= step;
            if (pieces->iov_len == 0) ++pieces, --count;
        }
    }
    return true;
}

}  // namespace

bool WriteExchangeFile(const std::string& path, const Request& request, std::string* error)
{
    // No O_TRUNC: nothing is emptied before it is known to be a plain file.
    win32::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | kSafeOpen, 0600));
    if (!fd.Valid()) return win32::Fail(error, win32::ErrnoText("open", path, errno));
    struct stat st {};
    if (!IsPlainFile(fd.Get(), path, &st, error)) return false;
    // Camrelay treats a file without write permission as read-only and could not answer in it.
    if (win32::ReadOnlyByPermission(st)) return win32::Fail(error, path + " is read-only");
    // Written over what the file holds, and cut to the request only when it held more: Camrelay
    // leaves its 4-byte result there, so a request only grows the file. A file emptied first and
    // then written is taken by the file system for a replaced one, and written out to the disk
    // at once on close, for every frame.
    iovec pieces[2] = {{const_cast<uint8_t*>(request.head.data()), request.headSize},
                       {const_cast<uint8_t*>(request.body), request.bodySize}};
    if (!WriteAllAt(fd.Get(), pieces, 2)) return win32::Fail(error, win32::ErrnoText("write", path, errno));
    if (uint64_t(st.st_size) > request.Size() && ::ftruncate(fd.Get(), off_t(request.Size())) != 0)
        return win32::Fail(error, win32::ErrnoText("truncate", path, errno));
    // Camrelay opens the file for itself alone: it must be closed before the message goes out.
    if (::close(fd.Release()) != 0) return win32::Fail(error, win32::ErrnoText("close", path, errno));
    return true;
}

bool ReadExchangeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>* bytes, std::string* error)
{
    win32::UniqueFd fd(::open(path.c_str(), O_RDONLY | kSafeOpen));
    if (!fd.Valid()) return win32::Fail(error, win32::ErrnoText("open", path, errno));
    struct stat st {};
    if (!IsPlainFile(fd.Get(), path, &st, error)) return false;
    bytes->assign(limit, 0);
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::read(fd.Get(), bytes->data() + done, limit - done); });
        if (n < 0) return win32::Fail(error, win32::ErrnoText("read", path, errno));
        if (n == 0) break;
        done += std::size_t(n);
    }
    bytes->resize(done);
    return true;
}

}  // namespace camrelay::detail
