// sealcheck's command line: what to do, how to print it, and which files.
#pragma once

#include <string>
#include <vector>

#include "tools/common/tool_shape.h"

namespace sealcheck {

enum class OutputForm { kLines, kQuiet, kStatus };

struct SealcheckOptions {
    bool seal = false;
    bool force = false;
    bool anyFile = false;         // sealing: not only RIFF AVI files
    bool ignoreUnsealed = false;  // checking: a file without a seal is no failure
    bool json = false;
    bool recursive = false;
    bool nulSeparated = false;
    OutputForm form = OutputForm::kLines;
    unsigned jobs = 1;     // files at once; 0: one per processor
    bool hasFileList = false;
    std::string fileList;  // "-" for standard input
    std::vector<std::string> files;
    // Signing a seal: a key file, or ssh-agent (with a fingerprint or comment, or its first key).
    std::string signKey;
    bool signAgent = false;
    std::string signAgentKey;
    // Checking signatures against an allowed-signers file; UNSIGNED fails with requireSignature.
    std::string allowedSigners;
    bool requireSignature = false;
};

using UsageError = cli::UsageError;

// The arguments after the program's name.
cli::Parsed<SealcheckOptions> ParseSealcheckOptions(const std::vector<std::string>& args);

std::string SealcheckUsage();
constexpr int kExitUsage = 2;
inline constexpr cli::Tool kTool{"sealcheck", SealcheckUsage, kExitUsage};

}  // namespace sealcheck
