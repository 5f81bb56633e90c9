/*
 * Mounts a tmpfs of a given size directly where the process may do so, and otherwise retries from
 * a user and mount namespace of its own.
 */
#include "tests/support/tmpfs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace testing_support {
namespace {

bool WriteProc(const char* file, const std::string& text)
{
    std::ofstream out(file);
    out << text;
    return bool(out.flush());
}

bool EnterOwnNamespace()
{
    // Both ids must be read before unshare, since the new namespace has no mapping for them yet.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // An unprivileged process may write gid_map only after setgroups has been denied.
    WriteProc("/proc/self/setgroups", "deny");
    // For user 1000 the line reads "0 1000 1": one id, root inside, user 1000 outside.
    return WriteProc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           WriteProc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

}  // namespace

std::string MountTmpfs(const std::string& dir, size_t bytes)
{
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0) return {};
    const int first = errno;
    if (first != EPERM) return std::string("mount: ") + strerror(first);
    if (!EnterOwnNamespace()) return std::string("mount: ") + strerror(first) + "; unshare: " + strerror(errno);
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0) return {};
    return std::string("mount in a namespace: ") + strerror(errno);
}

void UnmountTmpfs(const std::string& dir)
{
    // Detaches the mount at once even if files on it are still open.
    umount2(dir.c_str(), MNT_DETACH);
}

}  // namespace testing_support
