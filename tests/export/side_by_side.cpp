#include "tests/export/side_by_side.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace export_testing {
namespace {

std::string Text(const std::string& path)
{
    const std::vector<unsigned char> bytes = testing_support::ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

// Where command i's output and errors go.
std::string OutputOf(const std::string& scratch, size_t i)
{
    return scratch + "/" + std::to_string(i);
}

pid_t Start(const std::vector<std::string>& command, const std::string& output)
{
    const std::string out = output + ".out", err = output + ".err";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

void Collect(pid_t pid, const std::string& output, avi_check::ToolResult& result)
{
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = Text(output + ".out");
    result.err = Text(output + ".err");
}

}  // namespace

std::vector<avi_check::ToolResult> RunSideBySide(const std::vector<std::vector<std::string>>& commands,
                                                 const std::string& scratch, size_t atOnce)
{
    if (atOnce == 0) atOnce = commands.size();
    std::vector<pid_t> pids;
    std::vector<avi_check::ToolResult> results(commands.size());
    size_t ended = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (i - ended == atOnce) {
            Collect(pids[ended], OutputOf(scratch, ended), results[ended]);
            ++ended;
        }
        pids.push_back(Start(commands[i], OutputOf(scratch, i)));
    }
    for (; ended < commands.size(); ++ended) Collect(pids[ended], OutputOf(scratch, ended), results[ended]);
    return results;
}

}  // namespace export_testing
