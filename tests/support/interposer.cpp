/*
 * Defines the C library's file functions under their own names, so that calls in the linked test
 * program land here first and reach the next definition through dlsym. Opens run first and are
 * then reported to the hooks with a full name. Calls on a descriptor go the other way: Decide asks
 * the hooks beforehand, and the verdict lets the call through, shortens it or replaces it with an
 * error. The hooks sit in a small table of atomic slots shared by all threads, which Install and
 * Uninstall change without a lock.
 */
#include "tests/support/interposer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace interposer {
namespace {

constexpr size_t kMostHooks = 4;
std::array<std::atomic<Hook*>, kMostHooks> g_hooks{};

// Lets TellOpened skip the work of finding a name when nobody listens.
bool AnyHook()
{
    for (const auto& slot : g_hooks)
        if (slot.load()) return true;
    return false;
}

template <class F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The name that `path`, taken from the folder open as `folder`, has from the root.
std::string FromRoot(int folder, const char* path)
{
    if (!path) return {};
    if (path[0] == '/') return path;
    char name[PATH_MAX];
    // A relative name is joined as text, with dots and links left unresolved: "b" under a folder
    // open on /tmp/a gives /tmp/a/b. If the folder cannot be named, the path is returned as given.
    if (folder == AT_FDCWD) return getcwd(name, sizeof name) ? std::string(name) + "/" + path : std::string(path);
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), name, sizeof name - 1);
    // readlink adds no terminating zero, so the string is built from the returned length.
    return n < 0 ? std::string(path) : std::string(name, size_t(n)) + "/" + path;
}

int FailWith(const Verdict& verdict)
{
    errno = verdict.error;
    return -1;
}

// 7 becomes 3, but 1 stays 1: a read shortened to 0 would look like the end of the file.
size_t Half(size_t n)
{
    return n > 1 ? n / 2 : n;
}

}  // namespace

const char* NameOf(Call call)
{
    // Indexed by the value of Call, so the order here must follow the enum.
    constexpr const char* kNames[] = {"read",  "write",     "pread",     "pwrite", "pwritev", "lseek",
                                      "fsync", "fdatasync", "ftruncate", "close",  "fcntl"};
    return kNames[size_t(call)];
}

void Install(Hook* hook)
{
    // A hook already in the table is not entered again, or it would be told of each open twice.
    for (auto& slot : g_hooks)
        if (slot.load() == hook) return;
    for (auto& slot : g_hooks) {
        // Set afresh for each slot, because a failed exchange overwrites it with the slot's
        // current hook. The exchange keeps two threads from claiming the same slot.
        Hook* empty = nullptr;
        if (slot.compare_exchange_strong(empty, hook)) return;
    }
}

void Uninstall(Hook* hook)
{
    // The exchange clears a slot only if it still holds this hook; the others keep theirs.
    for (auto& slot : g_hooks) {
        Hook* installed = hook;
        slot.compare_exchange_strong(installed, nullptr);
    }
}

// Goes round Decide, so a hook can call it from within Before without being asked about its own
// call.
int RealFcntl(int fd, int command, void* argument)
{
    static auto real = Real<int (*)(int, int, ...)>("fcntl");
    return real(fd, command, argument);
}

namespace {

// Tells the hooks of a descriptor just opened; errno is kept for the caller.
void TellOpened(int fd, int folder, const char* path, int flags)
{
    if (fd < 0 || (flags & O_PATH) || !AnyHook()) return;
    const int saved = errno;
    const std::string name = FromRoot(folder, path);
    // Every installed hook hears of an open, unlike in Decide, where the first verdict ends the
    // round.
    for (auto& slot : g_hooks)
        if (Hook* hook = slot.load()) hook->Opened(fd, name);
    errno = saved;
}

// Hooks are asked in slot order, and those after the deciding one do not see the call. Slot order
// is not always the order of installation: with A and B installed, removing A and adding C puts C
// ahead of B.
Verdict Decide(const CallOn& call)
{
    for (auto& slot : g_hooks) {
        Hook* hook = slot.load();
        if (!hook) continue;
        const Verdict verdict = hook->Before(call);
        if (verdict.outcome != Outcome::kPass) return verdict;
    }
    return {};
}

// A read or write of n bytes through `move`, failed or shortened as the hooks decide.
template <class Move>
ssize_t Transfer(Call call, int fd, size_t n, Move move)
{
    // On a failure the real call is not made at all. On a short outcome 10 bytes asked become a
    // real transfer of 5, and the caller gets that call's own result.
    const Verdict verdict = Decide({call, fd, n});
    switch (verdict.outcome) {
    case Outcome::kFail:
        return FailWith(verdict);
    case Outcome::kShort:
        return move(Half(n));
    default:
        return move(n);
    }
}

// A call that moves no data: it passes or fails.
template <class Run>
auto Plain(Call call, int fd, Run run, int command = 0) -> decltype(run())
{
    const Verdict verdict = Decide({call, fd, 0, command});
    // There is nothing to halve here, so a short verdict fails too, with whatever error it
    // carries.
    if (verdict.outcome != Outcome::kPass) return FailWith(verdict);
    return run();
}

using FcntlCall = int (*)(int, int, ...);

int Fcntl(FcntlCall real, int fd, int command, va_list ap)
{
    // Every command's argument is one word, as the C library itself reads it.
    void* argument = va_arg(ap, void*);
    // The command goes into the verdict's question, so a hook can fail one kind of fcntl, such as
    // locking, and pass the rest.
    return Plain(Call::kFcntl, fd, [&] { return real(fd, command, argument); }, command);
}

mode_t ModeArgument(int flags, va_list ap)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
}

}  // namespace
}  // namespace interposer

using interposer::Call;

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = interposer::ModeArgument(flags, ap);
    va_end(ap);
    static auto real = interposer::Real<int (*)(const char*, int, ...)>("open");
    const int fd = real(path, flags, mode);
    // Told after the real open but before the caller has the descriptor, so a hook can act ahead
    // of its first use.
    interposer::TellOpened(fd, AT_FDCWD, path, flags);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = interposer::ModeArgument(flags, ap);
    va_end(ap);
    static auto real = interposer::Real<int (*)(const char*, int, ...)>("open64");
    const int fd = real(path, flags, mode);
    interposer::TellOpened(fd, AT_FDCWD, path, flags);
    return fd;
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = interposer::ModeArgument(flags, ap);
    va_end(ap);
    static auto real = interposer::Real<int (*)(int, const char*, int, ...)>("openat");
    const int fd = real(folder, path, flags, mode);
    // The folder goes along because a relative path is counted from it and not from the working
    // directory.
    interposer::TellOpened(fd, folder, path, flags);
    return fd;
}

int openat64(int folder, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = interposer::ModeArgument(flags, ap);
    va_end(ap);
    static auto real = interposer::Real<int (*)(int, const char*, int, ...)>("openat64");
    const int fd = real(folder, path, flags, mode);
    interposer::TellOpened(fd, folder, path, flags);
    return fd;
}

// openat2 has no wrapper in the C library: it is reached through syscall().
long syscall(long number, ...)
{
    va_list ap;
    va_start(ap, number);
    long a[6];
    // A Linux system call takes at most six arguments. How many this one has is not known here, so
    // six words are passed on.
    for (long& arg : a) arg = va_arg(ap, long);
    va_end(ap);
    static auto real = interposer::Real<long (*)(long, ...)>("syscall");
    const long result = real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
    if (number == SYS_openat2 && result >= 0) {
        // The words of openat2 are folder, path and a pointer to open_how, whose flags take the
        // place of the flags argument of open.
        const auto* how = reinterpret_cast<const open_how*>(a[2]);
        interposer::TellOpened(int(result), int(a[0]), reinterpret_cast<const char*>(a[1]), int(how->flags));
    }
    return result;
}

ssize_t read(int fd, void* buf, size_t n)
{
    static auto real = interposer::Real<ssize_t (*)(int, void*, size_t)>("read");
    // The lambda takes the count as a parameter, so Transfer can shorten it while the buffer stays
    // the same.
    return interposer::Transfer(Call::kRead, fd, n, [&](size_t k) { return real(fd, buf, k); });
}

ssize_t write(int fd, const void* buf, size_t n)
{
    static auto real = interposer::Real<ssize_t (*)(int, const void*, size_t)>("write");
    return interposer::Transfer(Call::kWrite, fd, n, [&](size_t k) { return real(fd, buf, k); });
}

ssize_t pread(int fd, void* buf, size_t n, off_t at)
{
    static auto real = interposer::Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return interposer::Transfer(Call::kPread, fd, n, [&](size_t k) { return real(fd, buf, k, at); });
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    static auto real = interposer::Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return interposer::Transfer(Call::kPwrite, fd, n, [&](size_t k) { return real(fd, buf, k, at); });
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t at)
{
    static auto real = interposer::Real<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
    // Does not use Transfer, since shortening a vector means changing its pieces and not a single
    // count.
    const interposer::Verdict verdict = interposer::Decide({Call::kPwritev, fd, count > 0 ? iov[0].iov_len : 0});
    switch (verdict.outcome) {
    case interposer::Outcome::kFail:
        return interposer::FailWith(verdict);
    case interposer::Outcome::kShort: {
        if (count < 1) return real(fd, iov, count, at);
        // Works on a copy, as the caller's array is const. Only the first piece is written, and
        // half of it: pieces of 8 and 100 bytes give a write of 4.
        struct iovec first = iov[0];
        first.iov_len = interposer::Half(first.iov_len);
        return real(fd, &first, 1, at);
    }
    default:
        return real(fd, iov, count, at);
    }
}

off_t lseek(int fd, off_t off, int whence)
{
    static auto real = interposer::Real<off_t (*)(int, off_t, int)>("lseek");
    return interposer::Plain(Call::kLseek, fd, [&] { return real(fd, off, whence); });
}

int fsync(int fd)
{
    static auto real = interposer::Real<int (*)(int)>("fsync");
    return interposer::Plain(Call::kFsync, fd, [&] { return real(fd); });
}

int fdatasync(int fd)
{
    static auto real = interposer::Real<int (*)(int)>("fdatasync");
    return interposer::Plain(Call::kFdatasync, fd, [&] { return real(fd); });
}

int ftruncate(int fd, off_t length)
{
    static auto real = interposer::Real<int (*)(int, off_t)>("ftruncate");
    return interposer::Plain(Call::kFtruncate, fd, [&] { return real(fd, length); });
}

int close(int fd)
{
    static auto real = interposer::Real<int (*)(int)>("close");
    // The hooks are asked while the descriptor is still open, so they can still examine it. Plain
    // would skip the real close on a failure and leave the descriptor open.
    const interposer::Verdict verdict = interposer::Decide({Call::kClose, fd});
    // The descriptor is gone either way, as the system does after a failed close.
    const int rc = real(fd);
    // The verdict's errno is set after the real close, which could otherwise overwrite it.
    if (verdict.outcome != interposer::Outcome::kPass) return interposer::FailWith(verdict);
    return rc;
}

int fcntl(int fd, int command, ...)
{
    va_list ap;
    va_start(ap, command);
    static auto real = interposer::Real<interposer::FcntlCall>("fcntl");
    const int rc = interposer::Fcntl(real, fd, command, ap);
    va_end(ap);
    return rc;
}

int fcntl64(int fd, int command, ...)
{
    va_list ap;
    va_start(ap, command);
    // Looked up under its own name, so each of the two entry points forwards to its own
    // counterpart.
    static auto real = interposer::Real<interposer::FcntlCall>("fcntl64");
    const int rc = interposer::Fcntl(real, fd, command, ap);
    va_end(ap);
    return rc;
}

}  // extern "C"
