// What every tool answers alike, as GNU tools do: --help prints its usage on standard output,
// --version its name and version, and a usage error is one line on standard error with a
// pointer to --help:
//   winmsg: unknown option '--verbose'
//   Try 'winmsg --help'.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

#include "tools/common/options.h"

namespace cli {

struct Tool {
    const char* name;
    std::string (*usage)();  // the text of --help
    int usageStatus;         // the exit status of a usage error, and of a help that cannot be written
};

// "NAME (Quorin Tamblex) VERSION\n"
std::string VersionText(const char* tool);
// "NAME: TEXT\nTry 'NAME --help'.\n"
std::string UsageErrorText(const char* tool, const std::string& text);
// "NAME: cannot write the results to standard output: CAUSE\n"
std::string OutputErrorText(const char* tool, int error);

// What to print for an answer or a usage error, and the exit status.
struct Reply {
    std::string out;
    std::string err;
    int status = 0;
};
Reply ReplyTo(const Tool& tool, Answer answer);
Reply ReplyTo(const Tool& tool, const UsageError& error);

// Prints the reply to `out` and `err`; a reply that cannot be written is a failure, reported on
// `err`. Returns the exit status.
int Print(const Tool& tool, const Reply& reply, std::FILE* out, std::FILE* err);
int Print(const Tool& tool, const Reply& reply, std::ostream& out, std::ostream& err);

// For a parse that holds no command of the tool: prints its answer or usage error (to FILE*s or
// streams) and returns the exit status.
template <class Command, class Out, class Err>
int Answered(const Tool& tool, const Parsed<Command>& parsed, Out&& out, Err&& err)
{
    if (const Answer* answer = std::get_if<Answer>(&parsed))
        return Print(tool, ReplyTo(tool, *answer), std::forward<Out>(out), std::forward<Err>(err));
    return Print(tool, ReplyTo(tool, std::get<UsageError>(parsed)), std::forward<Out>(out), std::forward<Err>(err));
}

}  // namespace cli
