// The camcaptions command line: which format, which file, and running it.
#pragma once

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "tools/camcaptions/cue_format.h"

namespace camcaptions {

constexpr int kExitDone = 0;
constexpr int kExitUnreadable = 1;  // the file cannot be read as a recording, or output failed
constexpr int kExitUsage = 2;

struct Command {
    bool help = false;
    CaptionFormat format = CaptionFormat::kSrt;
    std::string path;
};

struct UsageError {
    std::string text;
};

// The arguments after the program's name.
std::variant<Command, UsageError> ParseCommand(const std::vector<std::string>& args);

std::string UsageText();

// Prints the captions to `out`, errors and warnings to `err`. Returns the exit status.
int RunCommand(const Command& command, std::FILE* out, std::FILE* err);

}  // namespace camcaptions
