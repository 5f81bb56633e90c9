/*
 * Turns a program's path and arguments into the command that the base class runs, with the path as
 * argv[0], and gives tests a wait that polls.
 */
#include "tests/seal_ui/program_run.h"

#include <thread>

namespace mesker_testing {
namespace {

testing_support::Command CommandOf(const std::string& program, const std::vector<std::string>& args)
{
    testing_support::Command command;
    command.program = program;
    command.argv = {program};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    return command;
}

}  // namespace

ProgramRun::ProgramRun(const std::string& program, const std::vector<std::string>& args)
    : Program(CommandOf(program, args))
{
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // The clock is read only after the condition has failed, so even a limit of 0 gives it one
        // try.
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace mesker_testing
