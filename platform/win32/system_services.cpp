/*
 * Provides a single-instance marker, disk-space figures, a pause and path splitting on top of
 * POSIX calls. The marker is a file in the runtime folder whose lock, not its existence, shows
 * that a name is taken, so a file left by an ended process blocks nobody. Disk space goes through
 * DriveFolder, which turns a drive root into a folder that statvfs can measure.
 */
#include "platform/win32/system_services.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/win32/runtime_directory.h"

namespace win32 {
namespace {

// A file name for any marker name: letters, digits, '-' and '_' stand, every other byte is hex.
std::string MarkerFileName(const std::string& name)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out = "event-";
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_') {
            out += char(c);
        } else {
            // '%' is escaped too, so two names never share a file: "a/b" gives event-a%2fb.lock,
            // "a%2fb" gives event-a%252fb.lock.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out + ".lock";
}

}  // namespace

std::unique_ptr<NamedEvent> NamedEvent::Create(const std::string& name, bool* alreadyExists, std::string* error)
{
    if (alreadyExists) *alreadyExists = false;
    const std::string dir = RuntimeDirectory(error);
    if (dir.empty()) return nullptr;
    const std::string path = dir + "/" + MarkerFileName(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // The lock is tried even when the caller passes no alreadyExists. It belongs to this open of
    // the file, so a second Create in the same process also finds the name taken.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && alreadyExists) *alreadyExists = errno == EWOULDBLOCK;
    return std::unique_ptr<NamedEvent>(new NamedEvent(fd));
}

NamedEvent::~NamedEvent()
{
    ::close(m_fd);
}

std::string DriveFolder(char letter)
{
    if (std::toupper(static_cast<unsigned char>(letter)) == 'C') {
        const char* mapped = std::getenv("PLATFORM_DRIVE_C");
        if (mapped && *mapped) return mapped;
    }
    return "/";
}

BOOL GetDiskFreeSpaceExA(const char* root, uint64_t* freeBytesAvailable, uint64_t* totalBytes, uint64_t* totalFreeBytes)
{
    // "C:\\" becomes the folder of drive C, "/data" is measured as given, and null or empty means
    // "/".
    const std::string folder = root && std::isalpha(static_cast<unsigned char>(root[0])) && root[1] == ':'
                                   ? DriveFolder(root[0])
                                   : std::string(root && *root ? root : "/");
    struct statvfs st;
    if (::statvfs(folder.c_str(), &st) != 0) return FALSE;
    // f_bavail leaves out the blocks reserved for root, while f_bfree below counts them.
    if (freeBytesAvailable) *freeBytesAvailable = uint64_t(st.f_bavail) * st.f_frsize;
    if (totalBytes) *totalBytes = uint64_t(st.f_blocks) * st.f_frsize;
    if (totalFreeBytes) *totalFreeBytes = uint64_t(st.f_bfree) * st.f_frsize;
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

PathParts SplitPath(const std::string& path)
{
    PathParts parts;
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash != std::string::npos) parts.dir = path.substr(0, slash + 1);
    // Only the name is searched, so the dot in "/a.d/b" starts no extension; "/a/b.tar.gz" gives
    // "/a/", "b.tar" and ".gz".
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        parts.fname = name;
    } else {
        parts.fname = name.substr(0, dot);
        parts.ext = name.substr(dot);
    }
    return parts;
}

}  // namespace win32
