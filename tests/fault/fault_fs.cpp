#include "tests/fault/fault_fs.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace fault_fs {
namespace {

struct State {
    std::mutex lock;
    std::string folder;
    bool armed = false;
    long failAt = 0;
    long calls = 0;
    Kind kind = Kind::kError;
    int err = EIO;
    bool fired = false;
    std::string firedCall;
    std::set<int> tracked;
};

State& S()
{
    static State s;
    return s;
}

template <class F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool Below(const char* path)
{
    if (!path || S().folder.empty()) return false;
    char resolved[PATH_MAX];
    std::string p = path;
    if (path[0] != '/' && getcwd(resolved, sizeof resolved)) p = std::string(resolved) + "/" + path;
    return p.rfind(S().folder + "/", 0) == 0;
}

void Track(int fd, const char* path)
{
    if (fd < 0) return;
    std::lock_guard g(S().lock);
    if (S().armed && Below(path)) S().tracked.insert(fd);
}

// The name that `path`, taken from the folder open as `folder`, has from the root.
std::string FromFolder(int folder, const char* path)
{
    if (!path || path[0] == '/' || folder == AT_FDCWD) return path ? path : "";
    char name[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), name, sizeof name - 1);
    return n < 0 ? std::string(path) : std::string(name, size_t(n)) + "/" + path;
}

// Descriptors of folders on the way (O_PATH) move no data.
void TrackAt(int fd, int folder, const char* path, int flags)
{
    if (fd >= 0 && !(flags & O_PATH)) Track(fd, FromFolder(folder, path).c_str());
}

enum class Verdict { kPass, kFail, kShort };

// Counts a call on fd and says whether it is the one that fails.
Verdict Count(int fd, const char* call)
{
    std::lock_guard g(S().lock);
    if (!S().armed || !S().tracked.count(fd)) return Verdict::kPass;
    if (++S().calls != S().failAt) return Verdict::kPass;
    S().fired = true;
    S().firedCall = call;
    return S().kind == Kind::kShort ? Verdict::kShort : Verdict::kFail;
}

int FailWith()
{
    errno = S().kind == Kind::kShort ? EIO : S().err;
    return -1;
}

size_t Half(size_t n)
{
    return n > 1 ? n / 2 : n;
}

// A read or write of n bytes through `move`, failed or shortened when it is the chosen call.
template <class Move>
ssize_t Transfer(int fd, const char* call, size_t n, Move move)
{
    switch (Count(fd, call)) {
    case Verdict::kFail:
        return FailWith();
    case Verdict::kShort:
        return move(Half(n));
    default:
        return move(n);
    }
}

}  // namespace

void Arm(const std::string& folder, long failAt, Kind kind, int err)
{
    std::lock_guard g(S().lock);
    char resolved[PATH_MAX];
    S().folder = realpath(folder.c_str(), resolved) ? resolved : folder;
    S().armed = true;
    S().failAt = failAt;
    S().calls = 0;
    S().kind = kind;
    S().err = err;
    S().fired = false;
    S().firedCall.clear();
    S().tracked.clear();
}

void Disarm()
{
    std::lock_guard g(S().lock);
    S().armed = false;
}

long Calls()
{
    return S().calls;
}

bool Fired()
{
    return S().fired;
}

std::string FiredCall()
{
    return S().firedCall;
}

int OpenDescriptors()
{
    std::lock_guard g(S().lock);
    int open = 0;
    for (int fd : S().tracked)
        if (fcntl(fd, F_GETFD) != -1) ++open;
    return open;
}

}  // namespace fault_fs

using fault_fs::Verdict;

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
    va_end(ap);
    static auto real = fault_fs::Real<int (*)(const char*, int, ...)>("open");
    const int fd = real(path, flags, mode);
    fault_fs::Track(fd, path);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
    va_end(ap);
    static auto real = fault_fs::Real<int (*)(const char*, int, ...)>("open64");
    const int fd = real(path, flags, mode);
    fault_fs::Track(fd, path);
    return fd;
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
    va_end(ap);
    static auto real = fault_fs::Real<int (*)(int, const char*, int, ...)>("openat");
    const int fd = real(folder, path, flags, mode);
    fault_fs::TrackAt(fd, folder, path, flags);
    return fd;
}

int openat64(int folder, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
    va_end(ap);
    static auto real = fault_fs::Real<int (*)(int, const char*, int, ...)>("openat64");
    const int fd = real(folder, path, flags, mode);
    fault_fs::TrackAt(fd, folder, path, flags);
    return fd;
}

// openat2 has no wrapper in the C library: it is reached through syscall().
long syscall(long number, ...)
{
    va_list ap;
    va_start(ap, number);
    long a[6];
    for (long& arg : a) arg = va_arg(ap, long);
    va_end(ap);
    static auto real = fault_fs::Real<long (*)(long, ...)>("syscall");
    const long result = real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
    if (number == SYS_openat2 && result >= 0) {
        const int saved = errno;
        const auto* how = reinterpret_cast<const open_how*>(a[2]);
        fault_fs::TrackAt(int(result), int(a[0]), reinterpret_cast<const char*>(a[1]), int(how->flags));
        errno = saved;
    }
    return result;
}

ssize_t read(int fd, void* buf, size_t n)
{
    static auto real = fault_fs::Real<ssize_t (*)(int, void*, size_t)>("read");
    return fault_fs::Transfer(fd, "read", n, [&](size_t k) { return real(fd, buf, k); });
}

ssize_t write(int fd, const void* buf, size_t n)
{
    static auto real = fault_fs::Real<ssize_t (*)(int, const void*, size_t)>("write");
    return fault_fs::Transfer(fd, "write", n, [&](size_t k) { return real(fd, buf, k); });
}

ssize_t pread(int fd, void* buf, size_t n, off_t at)
{
    static auto real = fault_fs::Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return fault_fs::Transfer(fd, "pread", n, [&](size_t k) { return real(fd, buf, k, at); });
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    static auto real = fault_fs::Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return fault_fs::Transfer(fd, "pwrite", n, [&](size_t k) { return real(fd, buf, k, at); });
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t at)
{
    static auto real = fault_fs::Real<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
    switch (fault_fs::Count(fd, "pwritev")) {
    case Verdict::kFail:
        return fault_fs::FailWith();
    case Verdict::kShort: {
        if (count < 1) return real(fd, iov, count, at);
        struct iovec first = iov[0];
        first.iov_len = fault_fs::Half(first.iov_len);
        return real(fd, &first, 1, at);
    }
    default:
        return real(fd, iov, count, at);
    }
}

off_t lseek(int fd, off_t off, int whence)
{
    static auto real = fault_fs::Real<off_t (*)(int, off_t, int)>("lseek");
    if (fault_fs::Count(fd, "lseek") != Verdict::kPass) return fault_fs::FailWith();
    return real(fd, off, whence);
}

int fsync(int fd)
{
    static auto real = fault_fs::Real<int (*)(int)>("fsync");
    if (fault_fs::Count(fd, "fsync") != Verdict::kPass) return fault_fs::FailWith();
    return real(fd);
}

int fdatasync(int fd)
{
    static auto real = fault_fs::Real<int (*)(int)>("fdatasync");
    if (fault_fs::Count(fd, "fdatasync") != Verdict::kPass) return fault_fs::FailWith();
    return real(fd);
}

int ftruncate(int fd, off_t length)
{
    static auto real = fault_fs::Real<int (*)(int, off_t)>("ftruncate");
    if (fault_fs::Count(fd, "ftruncate") != Verdict::kPass) return fault_fs::FailWith();
    return real(fd, length);
}

int close(int fd)
{
    static auto real = fault_fs::Real<int (*)(int)>("close");
    const Verdict v = fault_fs::Count(fd, "close");
    // The descriptor is gone either way, as the system does after a failed close.
    const int rc = real(fd);
    if (v != Verdict::kPass) return fault_fs::FailWith();
    return rc;
}

}  // extern "C"
