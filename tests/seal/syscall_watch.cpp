#include "tests/seal/syscall_watch.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace syscall_watch {
namespace {

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool valid = false;
};

FileId IdOfPath(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, true};
}

bool Is(int fd, const FileId& id)
{
    struct stat st;
    return id.valid && ::fstat(fd, &st) == 0 && st.st_dev == id.dev && st.st_ino == id.ino;
}

struct State {
    FileId writeTarget;
    size_t writeSize = 0;
    std::function<void()> action;
    FileId truncateTarget;
    std::function<void()> truncateAction;
    FileId syncTarget;
    int syncs = 0;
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

}  // namespace

void BeforeWrite(const std::string& path, size_t size, std::function<void()> action)
{
    S().writeTarget = IdOfPath(path);
    S().writeSize = size;
    S().action = std::move(action);
}

void BeforeTruncate(const std::string& path, std::function<void()> action)
{
    S().truncateTarget = IdOfPath(path);
    S().truncateAction = std::move(action);
}

void CountSyncs(const std::string& path)
{
    S().syncTarget = IdOfPath(path);
    S().syncs = 0;
}

int Syncs()
{
    return S().syncs;
}

void Disarm()
{
    S() = State{};
}

}  // namespace syscall_watch

extern "C" {

ssize_t write(int fd, const void* buf, size_t n)
{
    static auto real = syscall_watch::Real<ssize_t (*)(int, const void*, size_t)>("write");
    auto& s = syscall_watch::S();
    if (s.action && n == s.writeSize && syscall_watch::Is(fd, s.writeTarget)) {
        auto action = std::exchange(s.action, {});
        action();
    }
    return real(fd, buf, n);
}

int ftruncate(int fd, off_t length)
{
    static auto real = syscall_watch::Real<int (*)(int, off_t)>("ftruncate");
    auto& s = syscall_watch::S();
    if (s.truncateAction && syscall_watch::Is(fd, s.truncateTarget)) {
        auto action = std::exchange(s.truncateAction, {});
        action();
    }
    return real(fd, length);
}

int fsync(int fd)
{
    static auto real = syscall_watch::Real<int (*)(int)>("fsync");
    if (syscall_watch::Is(fd, syscall_watch::S().syncTarget)) ++syscall_watch::S().syncs;
    return real(fd);
}

}  // extern "C"
