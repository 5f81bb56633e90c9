#include "client/exchange_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

bool WriteExchangeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    // No O_TRUNC: nothing is emptied before it is known to be a plain file.
    win32::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | kSafeOpen, 0600));
    if (!fd.Valid()) return win32::Fail(error, win32::ErrnoText("open", path, errno));
    struct stat st {};
    if (!IsPlainFile(fd.Get(), path, &st, error)) return false;
    // Camrelay treats a file without write permission as read-only and could not answer in it.
    if (win32::ReadOnlyByPermission(st)) return win32::Fail(error, path + " is read-only");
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
