/*
 * Builds error texts from an errno value and hands them to callers that want them; an empty path
 * is left out.
 */
#include "platform/win32/system_error_text.h"

#include <cstring>

namespace win32 {

std::string ErrnoText(const std::string& what, const std::string& path, int err)
{
    std::string text = what;
    if (!path.empty()) text += " " + path;
    return text + ": " + std::strerror(err);
}

bool Fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
    return false;
}

}  // namespace win32
