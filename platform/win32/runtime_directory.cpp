#include "platform/win32/runtime_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/system_error_text.h"
#include "platform/win32/unique_fd.h"

namespace win32 {
namespace {

constexpr const char* kOwnFolderName = "quorin";
constexpr mode_t kPrivateMode = 0700;

std::string OctalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "0%03o", unsigned(mode & 07777));
    return text;
}

// $XDG_RUNTIME_DIR is the system's per-user folder; it still must be a folder only we can write.
bool CheckUserRuntimeFolder(const std::string& path, std::string* error)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Fail(error, ErrnoText("XDG_RUNTIME_DIR", path, errno));
    if (!S_ISDIR(st.st_mode)) return Fail(error, "XDG_RUNTIME_DIR " + path + " is not a folder");
    if (st.st_uid != ::geteuid())
        return Fail(error, "XDG_RUNTIME_DIR " + path + " is owned by user " + std::to_string(st.st_uid));
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return Fail(error, "XDG_RUNTIME_DIR " + path + " is writable by others (mode " + OctalMode(st.st_mode) + ")");
    return true;
}

}  // namespace

bool PreparePrivateDirectory(const std::string& path, std::string* error)
{
    const bool created = ::mkdir(path.c_str(), kPrivateMode) == 0;
    if (!created && errno != EEXIST) return Fail(error, ErrnoText("create folder", path, errno));

    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Fail(error, ErrnoText("inspect folder", path, errno));
    if (S_ISLNK(st.st_mode)) return Fail(error, "unsafe runtime folder " + path + ": it is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return Fail(error, "unsafe runtime folder " + path + ": it is not a folder");

    // Checked again on the opened folder, so nothing swapped in between the two looks passes.
    UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.Valid()) return Fail(error, ErrnoText("open folder", path, errno));
    if (created && ::fchmod(dir.Get(), kPrivateMode) != 0)  // the umask may have taken owner bits
        return Fail(error, ErrnoText("set mode of folder", path, errno));
    if (::fstat(dir.Get(), &st) != 0) return Fail(error, ErrnoText("inspect folder", path, errno));
    if (st.st_uid != ::geteuid())
        return Fail(error, "unsafe runtime folder " + path + ": it is owned by user " + std::to_string(st.st_uid));
    if ((st.st_mode & 0777) != kPrivateMode)
        return Fail(error, "unsafe runtime folder " + path + ": mode " + OctalMode(st.st_mode) + ", it must be 0700");
    return true;
}

std::string RuntimeDirectory(std::string* error)
{
    std::string path;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/') {
        if (!CheckUserRuntimeFolder(xdg, error)) return {};
        path = std::string(xdg) + "/" + kOwnFolderName;
    } else {
        path = "/tmp/" + std::string(kOwnFolderName) + "-" + std::to_string(::geteuid());
    }
    if (!PreparePrivateDirectory(path, error)) return {};
    return path;
}

}  // namespace win32
