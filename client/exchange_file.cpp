#include "client/exchange_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win32/own_file.h"
#include "platform/win32/retry.h"
#include "platform/win32/safe_open.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/unique_fd.h"

namespace camrelay::detail {
namespace {

// Through the guarded open: no link of another user in any folder of the path, no link at all as
// the file itself, and nothing but a plain file that only this user can write, checked on the
// open descriptor. One that another user could write may be rewritten before Camrelay reads it.
bool OpenExchangeFile(const std::string& path, int flags, win32::UniqueFd& fd, std::string* error)
{
    win32::OpenedFile opened = win32::OpenNamedFile(path.c_str(), flags | O_NOFOLLOW, 0600);
    if (opened.fd.Valid()) {
        if (!win32::WritableByUserAlone(opened.status))
            return win32::Fail(error, path + " " + win32::WhyNotUserAlone(opened.status) +
                                          ": an exchange file must be writable by its user alone");
        fd = std::move(opened.fd);
        return true;
    }
    // Camrelay treats a file without write permission as read-only and could not answer in it.
    if (opened.failure == win32::OpenFailure::kReadOnly) return win32::Fail(error, path + " is read-only");
    if (opened.error == EISDIR || opened.error == EPERM) return win32::Fail(error, path + " is not a plain file");
    return win32::Fail(error, win32::ErrnoText("open", path, opened.error));
}

}  // namespace

bool WriteExchangeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    // No O_TRUNC: nothing is emptied before it is known to be a plain file.
    win32::UniqueFd fd;
    if (!OpenExchangeFile(path, O_WRONLY | O_CREAT, fd, error)) return false;
    if (::ftruncate(fd.Get(), 0) != 0) return win32::Fail(error, win32::ErrnoText("truncate", path, errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            win32::RetryOnInterrupt([&] { return ::write(fd.Get(), bytes.data() + done, bytes.size() - done); });
        if (n <= 0) return win32::Fail(error, win32::ErrnoText("write", path, n < 0 ? errno : EIO));
        done += std::size_t(n);
    }
    // Camrelay opens the file for itself alone: it must be closed before the message goes out.
    if (::close(fd.Release()) != 0) return win32::Fail(error, win32::ErrnoText("close", path, errno));
    return true;
}

bool CheckExchangeFile(const std::string& path, std::string* error)
{
    win32::UniqueFd fd;
    return OpenExchangeFile(path, O_RDONLY, fd, error);
}

bool ReadExchangeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>* bytes, std::string* error)
{
    win32::UniqueFd fd;
    if (!OpenExchangeFile(path, O_RDONLY, fd, error)) return false;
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
