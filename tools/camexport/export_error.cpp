/*
 * Composes the export's failure messages, path first, with errno values worded by strerror and
 * library results by av_strerror.
 */
#include "tools/camexport/export_error.h"

#include <cstring>

extern "C" {
#include <libavutil/error.h>
}

namespace camexport {

ExportError::ExportError(const std::string& path, const std::string& problem) : std::runtime_error(path + ": " + problem)
{
}

ExportError::ExportError(const std::string& path, const std::string& operation, int err)
    : std::runtime_error(path + ": " + operation + ": " + std::strerror(err))
{
}

std::string LibraryError(int result)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // For an unknown code av_strerror still writes a generic text, so its own result can go
    // unread.
    av_strerror(result, text, sizeof text);
    return text;
}

}  // namespace camexport
