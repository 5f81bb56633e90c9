/*
 * Runs the service as a child process for a test: the constructor forks and executes it, Connect
 * polls for its window, and Send passes messages over the connection found there. The process id
 * is the state they share: it stays positive until WaitForExit has reaped the child and is -1 from
 * then on. Send returns false until Connect has succeeded, and again after WaitForExit, which
 * drops the connection.
 */
#include "tests/export/camrelay_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace export_testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);

}  // namespace

CamrelayProcess::CamrelayProcess(const std::string& folder, const std::string& errorLog,
                                 const std::map<std::string, std::string>& environment,
                                 std::optional<std::pair<rlim_t, rlim_t>> descriptors,
                                 const std::vector<std::string>& tracer)
{
    std::vector<std::string> command = tracer;
    command.push_back(CAMRELAY_BINARY);
    std::vector<char*> argv;
    // These pointers lead into the strings of command, so the list must be complete before this
    // loop and must not change before execvp.
    for (std::string& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid != 0) return;
    const int log = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The exit codes tell the failures apart: 126 for the log or the folder, 125 for the limits,
    // 127 for execvp. The copy made by dup2 stays open across the exec.
    if (log < 0 || ::dup2(log, STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    if (descriptors) {
        const rlimit limit{descriptors->first, descriptors->second};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(125);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

CamrelayProcess::~CamrelayProcess()
{
    m_connection.reset();
    // After WaitForExit reaped the child the id is -1, so a reused process number is not killed
    // here.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool CamrelayProcess::Connect()
{
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        if (auto found = win32::FindWindowByCaption("Camrelay")) {
            m_address = *found;
            m_connection = win32::WindowConnection::Open(m_address, 5000);
            return m_connection != nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool CamrelayProcess::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    return m_connection && m_connection->Send({message, wParam, lParam}, &result, 30000);
}

void CamrelayProcess::Signal(int signo) const
{
    if (m_pid > 0) ::kill(m_pid, signo);
}

std::optional<int> CamrelayProcess::WaitForExit()
{
    m_connection.reset();
    const auto deadline = Clock::now() + kPatience;
    while (m_pid > 0 && Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

}  // namespace export_testing
