// Small system services the programs call: the single-instance marker, free disk space on a
// drive, pausing, and splitting a path into its parts.
#pragma once

#include <memory>
#include <string>

#include "platform/win32/types.h"

namespace win32 {

constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// A named marker that lives as long as the object: a lock held on a file of that name in the
// per-user runtime folder, released by the system when the process ends.
class NamedEvent {
public:
    // `alreadyExists` is set when another live process holds the same name; the object is then
    // still returned (and should be closed). Null when no marker can be made (`error` says why).
    static std::unique_ptr<NamedEvent> Create(const std::string& name, bool* alreadyExists, std::string* error = nullptr);
    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

private:
    explicit NamedEvent(int fd) : m_fd(fd) {}
    int m_fd;
};

// Free bytes of the drive whose root is given ("C:\\"): drive C is the folder named by the
// environment variable PLATFORM_DRIVE_C, default "/". FALSE when it cannot be measured.
BOOL GetDiskFreeSpaceExA(const char* root, uint64_t* freeBytesAvailable, uint64_t* totalBytes,
                         uint64_t* totalFreeBytes);
// The folder that stands for a drive letter's root.
std::string DriveFolder(char letter);

void Sleep(DWORD milliseconds);

// The parts of a path: folder (with its trailing '/'), file name without extension, and the
// extension with its dot. The drive part is always empty here.
struct PathParts {
    std::string drive, dir, fname, ext;
};
PathParts SplitPath(const std::string& path);

}  // namespace win32
