/*
 * The constructors join their parts with ": " in the std::runtime_error base, so what() already
 * returns the finished message.
 */
#include "tools/camcaptions/read_error.h"

#include <cstring>

namespace camcaptions {

ReadError::ReadError(const std::string& path, const std::string& problem) : std::runtime_error(path + ": " + problem) {}

ReadError::ReadError(const std::string& path, const std::string& operation, int err)
    : std::runtime_error(path + ": " + operation + ": " + std::strerror(err))
{
}

}  // namespace camcaptions
