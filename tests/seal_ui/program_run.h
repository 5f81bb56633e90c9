// A program run by a test: its arguments, its standard error and output kept in files, its
// end awaited with a limit (a program still running then is killed).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace mesker_testing {

class ProgramRun {
public:
    ProgramRun(const std::string& program, const std::vector<std::string>& args);
    ~ProgramRun();  // kills a program still running
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Started() const { return m_pid > 0; }
    // True when it ended within the time; then ExitCode and Signal tell how.
    bool WaitForEnd(std::chrono::milliseconds limit);
    bool Running();
    int ExitCode() const { return m_exitCode; }
    int Signal() const { return m_signal; }
    std::chrono::steady_clock::time_point EndedAt() const { return m_endedAt; }

    std::string Err() const;
    std::string Out() const;

private:
    void Reap(int status);

    testing_support::TempDir m_files;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_exitCode = -1;
    int m_signal = 0;
    std::chrono::steady_clock::time_point m_endedAt{};
};

// Waits until the condition holds; false when it did not within the time.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace mesker_testing
