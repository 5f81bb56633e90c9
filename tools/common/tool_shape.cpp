/*
 * Composes the texts for help, version and errors, wraps them in a Reply and writes it. Both forms
 * of Print write and flush the output before they choose a status, and a failed write replaces the
 * reply's own error text and status.
 */
#include "tools/common/tool_shape.h"

#include <cerrno>
#include <cstring>

namespace cli {

std::string VersionText(const char* tool)
{
    return std::string(tool) + " (Quorin Tamblex) " TOOLS_VERSION "\n";
}

std::string UsageErrorText(const char* tool, const std::string& text)
{
    return std::string(tool) + ": " + text + "\nTry '" + tool + " --help'.\n";
}

std::string OutputErrorText(const char* tool, int error)
{
    return std::string(tool) + ": cannot write the results to standard output: " + std::strerror(error) + "\n";
}

Reply ReplyTo(const Tool& tool, Answer answer)
{
    return {answer == Answer::kHelp ? tool.usage() : VersionText(tool.name), "", 0};
}

Reply ReplyTo(const Tool& tool, const UsageError& error)
{
    return {"", UsageErrorText(tool.name, error.text), tool.usageStatus};
}

int Print(const Tool& tool, const Reply& reply, std::FILE* out, std::FILE* err)
{
    // Cleared so that an older error is not named as the cause; if the failure sets none, EIO is
    // reported.
    errno = 0;
    // fwrite may only fill the buffer, so a full disk can first show at fflush.
    const bool written = std::fwrite(reply.out.data(), 1, reply.out.size(), out) == reply.out.size() &&
                         std::fflush(out) == 0 && !std::ferror(out);
    if (!written) {
        const std::string text = OutputErrorText(tool.name, errno ? errno : EIO);
        std::fputs(text.c_str(), err);
        return tool.usageStatus;
    }
    std::fputs(reply.err.c_str(), err);
    return reply.status;
}

}  // namespace cli

namespace cli {

int Print(const Tool& tool, const Reply& reply, std::ostream& out, std::ostream& err)
{
    errno = 0;
    out << reply.out << std::flush;
    if (!out) {
        err << OutputErrorText(tool.name, errno ? errno : EIO);
        return tool.usageStatus;
    }
    err << reply.err;
    return reply.status;
}

}  // namespace cli
