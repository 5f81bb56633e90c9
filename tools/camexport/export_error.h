// Why an export failed: the file, and what went wrong with it (with the library's or errno's
// text). The command line prints it; the export never does.
#pragma once

#include <stdexcept>
#include <string>

namespace camexport {

class ExportError : public std::runtime_error {
public:
    // A message that names its file already.
    explicit ExportError(const std::string& message) : std::runtime_error(message) {}
    // "PATH: problem".
    ExportError(const std::string& path, const std::string& problem);
    // "PATH: operation: strerror(err)".
    ExportError(const std::string& path, const std::string& operation, int err);
};

// libavformat's text for one of its results.
std::string LibraryError(int result);

}  // namespace camexport
