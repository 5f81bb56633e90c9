// The camcaptions command line: which format, which file, and running it.
#pragma once

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "tools/camcaptions/cue_format.h"
#include "tools/common/tool_shape.h"

namespace camcaptions {

constexpr int kExitDone = 0;
constexpr int kExitUnreadable = 1;  // the file cannot be read as a recording, or output failed
constexpr int kExitUsage = 2;

struct Command {
    CaptionFormat format = CaptionFormat::kSrt;
    std::string path;
};

// The arguments after the program's name.
cli::Parsed<Command> ParseCommand(const std::vector<std::string>& args);

std::string UsageText();
inline constexpr cli::Tool kTool{"camcaptions", UsageText, kExitUsage};

// Prints the captions to `out`, errors and warnings to `err`. Returns the exit status.
int RunCommand(const Command& command, std::FILE* out, std::FILE* err);

}  // namespace camcaptions
