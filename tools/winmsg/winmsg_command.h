// The winmsg command line: what to do, to which window, and running it.
#pragma once

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "platform/win32/window_transport.h"
#include "tools/common/tool_shape.h"

namespace winmsg {

constexpr int kExitDone = 0;
constexpr int kExitNotFound = 1;  // find only
constexpr int kExitFailed = 2;    // usage error, or the window cannot be reached

enum class Verb { kFind, kSend, kPost, kUserData };

struct Command {
    Verb verb = Verb::kFind;
    std::string caption;
    win32::WindowMessage message;
    int timeoutMs = -1;
};

// The arguments after the program's name.
cli::Parsed<Command> ParseCommand(const std::vector<std::string>& args);

std::string UsageText();
inline constexpr cli::Tool kTool{"winmsg", UsageText, kExitFailed};

// Runs the command; results go to `out`, errors to `err`. Returns the exit status.
int RunCommand(const Command& command, std::FILE* out, std::FILE* err);

}  // namespace winmsg
