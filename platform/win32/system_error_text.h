// Error texts that carry their cause: the operation, what it worked on, and errno's text.
#pragma once

#include <string>

namespace win32 {

// "what path: strerror(err)", e.g. "connect /run/user/1000/quorin/win-1.sock: Connection refused".
std::string ErrnoText(const std::string& what, const std::string& path, int err);

// Stores `text` in `*error` when the caller asked for it; returns false for the caller to return.
bool Fail(std::string* error, const std::string& text);

}  // namespace win32
