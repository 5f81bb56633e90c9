/*
 * Starts programs with posix_spawn, their standard streams redirected to files or special targets,
 * and follows each one until it has been reaped. The constructor does the whole start. Running and
 * Kill are the two places that call waitpid, and both hand the status to Reap, which fixes how and
 * when the program ended. WaitForEnd polls Running, and Finish adds the time limit and collects
 * the output. RunProgram and RunPrograms are built on Finish.
 */
#include "tests/support/program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

std::string Text(const std::string& path)
{
    const std::vector<unsigned char> bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

// The file actions of one start, released with it.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// The write end of a pipe whose read end is already closed; -1 when none could be made.
int PipeNobodyReads()
{
    int ends[2];
    // O_CLOEXEC keeps this descriptor from leaking into started programs. The copy that dup2 makes
    // as descriptor 1 doesn't carry the flag, so it survives the exec.
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    ::close(ends[0]);
    return ends[1];
}

// This process's environment with `changes` set in it.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Inherited entries whose name is about to be set are dropped, so no name appears twice.
        // For "HOME=/root" the name compared is "HOME".
        if (!changes.count(entry.substr(0, entry.find('=')))) entries.push_back(entry);
    }
    for (const auto& [name, value] : changes) entries.push_back(name + "=" + value);
    return entries;
}

}  // namespace

// m_files is declared before m_outputs, so its folder already exists when the default output path
// is built from it.
Program::Program(const Command& command)
    : m_outputs(command.outputFiles.empty() ? m_files.File("output") : command.outputFiles)
{
    // Without arguments nothing is started: m_pid and the exit code both stay -1, and Finish
    // returns at once with empty output.
    if (command.argv.empty()) return;
    FileActions actions;
    std::string inputFile = "/dev/null";
    if (command.input) {
        inputFile = m_files.File("input");
        // Input comes from a complete file rather than a pipe, so nobody has to feed the program
        // while it runs.
        WriteAll(inputFile, std::vector<unsigned char>(command.input->begin(), command.input->end()));
    }
    posix_spawn_file_actions_addopen(actions.Get(), 0, inputFile.c_str(), O_RDONLY, 0);
    int closedPipe = -1;
    switch (command.output) {
    case StandardOutput::kCaptured:
        posix_spawn_file_actions_addopen(actions.Get(), 1, (m_outputs + ".out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        break;
    case StandardOutput::kFull:
        posix_spawn_file_actions_addopen(actions.Get(), 1, "/dev/full", O_WRONLY, 0);
        break;
    case StandardOutput::kClosedPipe:
        closedPipe = PipeNobodyReads();
        if (closedPipe < 0) return;
        posix_spawn_file_actions_adddup2(actions.Get(), closedPipe, 1);
        break;
    }
    posix_spawn_file_actions_addopen(actions.Get(), 2, (m_outputs + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv;
    for (const std::string& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // This vector must outlive the spawn call, because envp only points into its strings.
    std::vector<std::string> environment = EnvironmentWith(command.environment);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Both calls return an error number instead of setting errno, so the result itself is tested
    // below.
    const int started =
        command.program.empty()
            ? posix_spawnp(&m_pid, argv[0], actions.Get(), nullptr, argv.data(), envp.data())
            : posix_spawn(&m_pid, command.program.c_str(), actions.Get(), nullptr, argv.data(), envp.data());
    // Not started: reported as a shell reports a program it cannot run.
    if (started != 0) {
        m_pid = -1;
        m_exitCode = 127;
    }
    // The program has its own copy by now. Ours would otherwise stay open for the life of this
    // process.
    if (closedPipe >= 0) ::close(closedPipe);
}

Program::~Program()
{
    Kill();
}

void Program::Kill()
{
    // Once reaped, the process id may belong to some other process, so no signal may be sent to it
    // any more.
    if (m_pid <= 0 || m_ended) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    // Waits for the killed program so that no zombie remains. If it had already ended by itself,
    // this yields its real status.
    if (::waitpid(m_pid, &status, 0) == m_pid) Reap(status);
}

void Program::Reap(int status)
{
    m_ended = true;
    m_status = status;
    // The moment the end was noticed, which can be later than the end itself by the time between
    // two polls.
    m_endedAt = std::chrono::steady_clock::now();
    // Only one of these two tests can hold. The other value keeps its default: exit code -1 or
    // signal 0.
    if (WIFEXITED(status)) m_exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) m_signal = WTERMSIG(status);
}

bool Program::Running()
{
    if (m_pid <= 0 || m_ended) return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) Reap(status);
    return !m_ended;
}

// Also returns true at once for a program that never started. Running is asked before the clock,
// so even a limit of zero notices a program that has already ended.
bool Program::WaitForEnd(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    auto pause = std::chrono::milliseconds(1);
    while (Running()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(pause);
        // The pauses grow 1, 2, 4, 8 and then stay at 10 ms: short programs are noticed quickly
        // and long ones cost little polling.
        pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
    return true;
}

std::string Program::Out() const
{
    return Text(m_outputs + ".out");
}

std::string Program::Err() const
{
    return Text(m_outputs + ".err");
}

// The limit counts from this call, not from the start of the program. Output is read after the
// end, so text written before a kill is included.
ProgramResult Program::Finish(std::chrono::milliseconds limit)
{
    ProgramResult result;
    if (!WaitForEnd(limit)) {
        result.timedOut = true;
        Kill();
    }
    result.exitCode = m_exitCode;
    result.signal = m_signal;
    result.out = Out();
    result.err = Err();
    return result;
}

ProgramResult RunProgram(const Command& command, std::chrono::milliseconds limit)
{
    return Program(command).Finish(limit);
}

std::vector<ProgramResult> RunPrograms(const std::vector<Command>& commands, size_t atOnce,
                                       std::chrono::milliseconds limit)
{
    if (atOnce == 0) atOnce = commands.size();
    std::vector<ProgramResult> results(commands.size());
    std::deque<std::unique_ptr<Program>> running;
    size_t ended = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (running.size() == atOnce) {
            results[ended++] = running.front()->Finish(limit);
            // Destroying the Program removes its own folder. The result already holds copies of
            // the output.
            running.pop_front();
        }
        running.push_back(std::make_unique<Program>(commands[i]));
    }
    // Front to back is the order of the commands, so `ended` is always the index of the oldest
    // program still in the queue.
    for (; ended < commands.size(); ++ended) {
        results[ended] = running.front()->Finish(limit);
        running.pop_front();
    }
    return results;
}

}  // namespace testing_support
