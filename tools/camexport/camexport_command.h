// The camexport command line: which recording, which new file, and running it.
#pragma once

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "tools/common/tool_shape.h"

namespace camexport {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;  // the recording cannot be read, or the copy cannot be written
constexpr int kExitUsage = 2;

struct Command {
    std::string recording;
    std::string out;
};

// The arguments after the program's name.
cli::Parsed<Command> ParseCommand(const std::vector<std::string>& args);

std::string UsageText();
inline constexpr cli::Tool kTool{"camexport", UsageText, kExitUsage};

// Exports, printing a summary line to `out` and errors to `err`. Returns the exit status.
int RunCommand(const Command& command, std::FILE* out, std::FILE* err);

}  // namespace camexport
