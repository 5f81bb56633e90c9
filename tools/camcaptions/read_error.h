// Why a recording could not be read: the path, and what went wrong with it (with errno's text
// when a system call failed). The command line prints it; the reader never does.
#pragma once

#include <stdexcept>
#include <string>

namespace camcaptions {

class ReadError : public std::runtime_error {
public:
    // "PATH: problem", e.g. "cam1.avi: not an AVI file".
    ReadError(const std::string& path, const std::string& problem);
    // "PATH: operation: strerror(err)", e.g. "cam1.avi: cannot open: No such file or directory".
    ReadError(const std::string& path, const std::string& operation, int err);
};

}  // namespace camcaptions
