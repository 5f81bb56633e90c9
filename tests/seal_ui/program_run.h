// A program run by a test: its arguments, its standard error and output kept in files, its
// end awaited with a limit (a program still running then is killed).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/program.h"

namespace mesker_testing {

class ProgramRun : public testing_support::Program {
public:
    ProgramRun(const std::string& program, const std::vector<std::string>& args);
};

// Waits until the condition holds; false when it did not within the time.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace mesker_testing
