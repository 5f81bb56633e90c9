/*
 * Picks and prepares the one folder where this user's runtime files go. The candidate places are
 * gathered from the process first, then tried in a fixed order, and the parent folder is judged
 * before anything is made inside it. The last step creates or verifies the private subfolder and
 * hands back its path. Failures travel as a false or empty result, with the text stored through
 * the caller's error pointer.
 */
#include "platform/win32/runtime_directory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/win32/own_file.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/unique_fd.h"

namespace win32 {
namespace {

constexpr const char* kOwnFolderName = "quorin";
constexpr const char* kCacheFolderName = ".cache";
constexpr mode_t kPrivateMode = 0700;

// A folder of the user's that nobody else can write, so nothing in it can be renamed away or
// replaced by another user. `what` names it in the error.
bool CheckUserFolder(const std::string& what, const std::string& path, std::string* error)
{
    struct stat st {};
    // stat follows links, so a linked folder is judged by the owner and mode of its target.
    if (::stat(path.c_str(), &st) != 0) return Fail(error, ErrnoText(what, path, errno));
    if (!S_ISDIR(st.st_mode)) return Fail(error, what + " " + path + " is not a folder");
    if (st.st_uid != ::geteuid()) return Fail(error, what + " " + path + " is owned by user " + std::to_string(st.st_uid));
    // Reading by others is allowed here: 0755 passes, while 0775 is refused for its group write
    // bit.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return Fail(error, what + " " + path + " is writable by others (mode " + OctalMode(st.st_mode) + ")");
    return true;
}

// /run/user/<uid> is used only as the system makes it: a real folder of the user's, mode 0700.
bool IsSystemUserFolder(const std::string& path)
{
    if (path.empty()) return false;
    UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir.Valid() || ::fstat(dir.Get(), &st) != 0) return false;
    // The mask 07777 takes in the setuid, setgid and sticky bits, so 01700 does not match either.
    // A mismatch is no error, it only rules this place out.
    return st.st_uid == ::geteuid() && (st.st_mode & 07777) == kPrivateMode;
}

// ~/.cache, created like the user's other private folders when missing.
bool PrepareCacheFolder(const std::string& home, std::string* error)
{
    if (home.empty() || home[0] != '/') return Fail(error, "no runtime folder: the home folder \"" + home + "\" is not an absolute path");
    if (!CheckUserFolder("home folder", home, error)) return false;
    const std::string cache = home + "/" + kCacheFolderName;
    // Creating first and accepting EEXIST needs no earlier look; a folder already there is judged
    // by the check below. The umask can only remove bits from 0700, never add group or other
    // access.
    if (::mkdir(cache.c_str(), kPrivateMode) != 0 && errno != EEXIST)
        return Fail(error, ErrnoText("create folder", cache, errno));
    return CheckUserFolder("cache folder", cache, error);
}

std::string HomeOfAccount()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no figure, which as a size_t would ask for an enormous buffer.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    // pw_dir points into the buffer, so it is copied into the returned string before the buffer
    // goes.
    return found->pw_dir;
}

}  // namespace

bool PreparePrivateDirectory(const std::string& path, std::string* error)
{
    // Remembered because only a folder made by this call gets its mode set; one that already
    // existed with another mode is refused, not repaired.
    const bool created = ::mkdir(path.c_str(), kPrivateMode) == 0;
    if (!created && errno != EEXIST) return Fail(error, ErrnoText("create folder", path, errno));

    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Fail(error, ErrnoText("inspect folder", path, errno));
    if (S_ISLNK(st.st_mode)) return Fail(error, "unsafe runtime folder " + path + ": it is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return Fail(error, "unsafe runtime folder " + path + ": it is not a folder");

    // Checked again on the opened folder, so nothing swapped in between the two looks passes.
    UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.Valid()) return Fail(error, ErrnoText("open folder", path, errno));
    // With umask 0277, for example, mkdir leaves 0500 and this restores 0700.
    if (created && ::fchmod(dir.Get(), kPrivateMode) != 0)  // the umask may have taken owner bits
        return Fail(error, ErrnoText("set mode of folder", path, errno));
    if (::fstat(dir.Get(), &st) != 0) return Fail(error, ErrnoText("inspect folder", path, errno));
    if (st.st_uid != ::geteuid())
        return Fail(error, "unsafe runtime folder " + path + ": it is owned by user " + std::to_string(st.st_uid));
    if ((st.st_mode & 0777) != kPrivateMode)
        return Fail(error, "unsafe runtime folder " + path + ": mode " + OctalMode(st.st_mode) + ", it must be 0700");
    return true;
}

RuntimePlaces ProcessRuntimePlaces()
{
    RuntimePlaces places;
    // The pointer leads into the environment and is not a copy, so the result should be used
    // before the variable is changed.
    places.xdgRuntimeDir = std::getenv("XDG_RUNTIME_DIR");
    places.userRunFolder = "/run/user/" + std::to_string(::geteuid());
    const char* home = std::getenv("HOME");
    places.home = home && home[0] ? std::string(home) : HomeOfAccount();
    return places;
}

std::string RuntimeDirectoryAmong(const RuntimePlaces& places, std::string* error)
{
    std::string path;
    const char* xdg = places.xdgRuntimeDir;
    if (xdg && xdg[0] == '/') {
        // An absolute XDG_RUNTIME_DIR that fails the check ends the search with an error; only an
        // unset, empty or relative one lets the next places be tried.
        if (!CheckUserFolder("XDG_RUNTIME_DIR", xdg, error)) return {};
        path = std::string(xdg) + "/" + kOwnFolderName;
    } else if (IsSystemUserFolder(places.userRunFolder)) {
        path = places.userRunFolder + "/" + kOwnFolderName;
    } else {
        if (!PrepareCacheFolder(places.home, error)) return {};
        path = places.home + "/" + kCacheFolderName + "/" + kOwnFolderName;
    }
    if (!PreparePrivateDirectory(path, error)) return {};
    return path;
}

std::string RuntimeDirectory(std::string* error)
{
    return RuntimeDirectoryAmong(ProcessRuntimePlaces(), error);
}

}  // namespace win32
