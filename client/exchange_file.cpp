#include "client/exchange_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/win32/io_pieces.h"
#include "platform/win32/own_file.h"
#include "platform/win32/retry.h"
#include "platform/win32/safe_open.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/unique_fd.h"

namespace camrelay::detail {
namespace {

// Through the guarded open: no link of another user in any folder of the path, no link at all as
// the file itself, and nothing but a plain file that only this user can write, checked on the
// open descriptor (whose status `st` gets). One that another user could write may be rewritten
// before Camrelay reads it.
bool OpenExchangeFile(const std::string& path, int flags, win32::UniqueFd& fd, struct stat& st, std::string* error)
{
    win32::OpenedFile opened = win32::OpenNamedFile(path.c_str(), (flags & ~O_CREAT) | O_NOFOLLOW, 0600);
    // Created only when missing: an open that may create locks the folder against every other
    // opener in it.
    if (!opened.fd.Valid() && (flags & O_CREAT) && opened.error == ENOENT)
        opened = win32::OpenNamedFile(path.c_str(), flags | O_NOFOLLOW, 0600);
    if (opened.fd.Valid()) {
        if (!win32::WritableByUserAlone(opened.status))
            return win32::Fail(error, path + " " + win32::WhyNotUserAlone(opened.status) +
                                          ": an exchange file must be writable by its user alone");
        fd = std::move(opened.fd);
        st = opened.status;
        return true;
    }
    // Camrelay treats a file without write permission as read-only and could not answer in it.
    if (opened.failure == win32::OpenFailure::kReadOnly) return win32::Fail(error, path + " is read-only");
    if (opened.error == EISDIR || opened.error == EPERM) return win32::Fail(error, path + " is not a plain file");
    return win32::Fail(error, win32::ErrnoText("open", path, opened.error));
}

// Writes every piece from the file's start on; false with errno set when that fails.
bool WriteAllAt(int fd, iovec* pieces, int count)
{
    off_t at = 0;
    win32::SkipDone(pieces, count, 0);
    while (count > 0) {
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::pwritev(fd, pieces, count, at); });
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        at += n;
        win32::SkipDone(pieces, count, size_t(n));
    }
    return true;
}

}  // namespace

bool WriteExchangeFile(const std::string& path, const Request& request, std::string* error)
{
    // No O_TRUNC: nothing is emptied before it is known to be a plain file.
    win32::UniqueFd fd;
    struct stat st {};
    if (!OpenExchangeFile(path, O_WRONLY | O_CREAT, fd, st, error)) return false;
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

bool CheckExchangeFile(const std::string& path, std::string* error)
{
    win32::UniqueFd fd;
    struct stat st {};
    return OpenExchangeFile(path, O_RDONLY, fd, st, error);
}

bool ReadExchangeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>* bytes, std::string* error)
{
    win32::UniqueFd fd;
    struct stat st {};
    if (!OpenExchangeFile(path, O_RDONLY, fd, st, error)) return false;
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
