// The per-user runtime folder: window sockets and instance markers of one user live here.
#pragma once

#include <string>

namespace win32 {

// $XDG_RUNTIME_DIR/quorin when that variable names a folder, else /tmp/quorin-<uid>.
// Created when missing; empty with `error` set when it is unsafe to use.
std::string RuntimeDirectory(std::string* error = nullptr);

// Makes `path` a private folder of the calling user: created with mode 0700 when missing.
// Refuses a symbolic link, anything but a folder, another owner, and any mode but 0700.
bool PreparePrivateDirectory(const std::string& path, std::string* error = nullptr);

}  // namespace win32
