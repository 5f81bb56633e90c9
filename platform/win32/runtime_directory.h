// The per-user runtime folder: window sockets and instance markers of one user live here.
#pragma once

#include <string>

namespace win32 {

// Where the runtime folder is looked for, in this order.
struct RuntimePlaces {
    const char* xdgRuntimeDir = nullptr;  // $XDG_RUNTIME_DIR; used when it is an absolute path
    std::string userRunFolder;            // /run/user/<uid>; used when it is ours with mode 0700
    std::string home;                     // the user's home; its .cache holds a private folder
};

// The places of the calling process: its environment, /run/user/<uid>, and $HOME (else the
// home of its user's account).
RuntimePlaces ProcessRuntimePlaces();

// $XDG_RUNTIME_DIR/quorin when that variable is an absolute path; else /run/user/<uid>/quorin
// when /run/user/<uid> is the user's folder with mode 0700; else ~/.cache/quorin. Never a name
// in a shared folder, which anyone could take first. Created when missing; empty with `error`
// set when it is unsafe to use.
std::string RuntimeDirectory(std::string* error = nullptr);
std::string RuntimeDirectoryAmong(const RuntimePlaces& places, std::string* error = nullptr);

// Makes `path` a private folder of the calling user: created with mode 0700 when missing.
// Refuses a symbolic link, anything but a folder, another owner, and any mode but 0700.
bool PreparePrivateDirectory(const std::string& path, std::string* error = nullptr);

}  // namespace win32
