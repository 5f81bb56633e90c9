// The winmsg command line: what to do, to which window, and running it.
#pragma once

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "platform/win32/window_transport.h"

namespace winmsg {

constexpr int kExitDone = 0;
constexpr int kExitNotFound = 1;  // find only
constexpr int kExitFailed = 2;    // usage error, or the window cannot be reached

enum class Verb { kHelp, kFind, kSend, kPost, kUserData };

struct Command {
    Verb verb = Verb::kHelp;
    std::string caption;
    win32::WindowMessage message;
    int timeoutMs = -1;
};

struct UsageError {
    std::string text;
};

// The arguments after the program's name.
std::variant<Command, UsageError> ParseCommand(const std::vector<std::string>& args);

std::string UsageText();

// Runs the command; results go to `out`, errors to `err`. Returns the exit status.
int RunCommand(const Command& command, std::FILE* out, std::FILE* err);

}  // namespace winmsg
