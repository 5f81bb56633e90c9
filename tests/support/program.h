// An outside program started by a test (ffmpeg, ffprobe, our own binaries): no shell, its
// standard output and error captured in files, its end awaited with a time limit, and many of
// them side by side. Started with posix_spawn, so tests with threads may use it too.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testing_support {

enum class StandardOutput {
    kCaptured,
    kFull,        // /dev/full: every write fails with ENOSPC
    kClosedPipe,  // a pipe nobody reads: every write fails with EPIPE (or SIGPIPE)
};

struct Command {
    std::vector<std::string> argv;
    std::string program;                // the file run; empty: argv[0], looked up in PATH
    std::optional<std::string> input;   // its standard input; none: /dev/null
    StandardOutput output = StandardOutput::kCaptured;
    std::string outputFiles;            // where <this>.out and <this>.err go; empty: a folder of its own
    std::map<std::string, std::string> environment;  // set on top of this process's
};

struct ProgramResult {
    int exitCode = -1;  // -1 unless it exited normally
    int signal = 0;     // the signal that ended it
    bool timedOut = false;
    std::string out;
    std::string err;
};

constexpr std::chrono::milliseconds kNoProgramLimit = std::chrono::minutes(10);

class Program {
public:
    explicit Program(const Command& command);
    ~Program();  // kills a program still running
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    bool Running();
    // True when it ended within the time; then ExitCode and Signal tell how.
    bool WaitForEnd(std::chrono::milliseconds limit);
    void Kill();
    int ExitCode() const { return m_exitCode; }
    int Signal() const { return m_signal; }
    int WaitStatus() const { return m_status; }  // as waitpid gave it
    std::chrono::steady_clock::time_point EndedAt() const { return m_endedAt; }
    std::string Out() const;
    std::string Err() const;
    // Waits for its end; one still running after `limit` is killed and counts as timed out.
    ProgramResult Finish(std::chrono::milliseconds limit = kNoProgramLimit);

private:
    void Reap(int status);

    TempDir m_files;
    std::string m_outputs;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_exitCode = -1;
    int m_signal = 0;
    int m_status = -1;
    std::chrono::steady_clock::time_point m_endedAt{};
};

ProgramResult RunProgram(const Command& command, std::chrono::milliseconds limit = kNoProgramLimit);

// The results in the order of `commands`. At most `atOnce` run at the same time (0: all of
// them); the next starts when the oldest has ended. `limit` holds for each.
std::vector<ProgramResult> RunPrograms(const std::vector<Command>& commands, size_t atOnce = 0,
                                       std::chrono::milliseconds limit = kNoProgramLimit);

}  // namespace testing_support
