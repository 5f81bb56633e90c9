// Files that nobody but this user can have written: the exchange files between a controlling
// application and Camrelay. In a folder shared with other accounts, a file another user owns or
// may write can have been rewritten between the moment one side closed it and the other read it.
#pragma once

#include <sys/stat.h>

#include <string>

namespace win32 {

// True when the file belongs to this user and neither its group nor others may write it.
bool WritableByUserAlone(const struct stat& status);

// Why it is not, for an error: "belongs to user nobody (65534)", "is writable by its group
// (mode 0664)" or "is writable by others (mode 0666)"; empty when it is.
std::string WhyNotUserAlone(const struct stat& status);

// A mode as four octal digits, "0644".
std::string OctalMode(mode_t mode);

}  // namespace win32
