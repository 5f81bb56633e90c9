// Runs the real sealcheck program with arguments and standard input, and collects what it
// wrote and its exit status.
#pragma once

#include <string>
#include <vector>

#include "tests/support/program.h"

namespace seal_testing {

enum class Stdout { kCaptured, kDevFull, kClosedPipe };

struct ProcessResult {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out, err;
};

inline ProcessResult RunSealcheck(const std::vector<std::string>& args, const std::string& input = {},
                                  Stdout where = Stdout::kCaptured)
{
    using testing_support::StandardOutput;
    testing_support::Command command;
    command.program = SEALCHECK_PATH;
    command.argv = {"sealcheck"};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.input = input;
    command.output = where == Stdout::kDevFull      ? StandardOutput::kFull
                     : where == Stdout::kClosedPipe ? StandardOutput::kClosedPipe
                                                    : StandardOutput::kCaptured;
    const testing_support::ProgramResult r = testing_support::RunProgram(command);
    return {r.exitCode, r.out, r.err};
}

}  // namespace seal_testing
