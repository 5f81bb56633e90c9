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

}  // namespace

std::vector<avi_check::ToolResult> RunSideBySide(const std::vector<std::vector<std::string>>& commands,
                                                 const std::string& scratch)
{
    std::vector<pid_t> pids;
    for (size_t i = 0; i < commands.size(); ++i) {
        const std::string out = scratch + "/" + std::to_string(i) + ".out", err = scratch + "/" + std::to_string(i) + ".err";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        for (const std::string& a : commands[i]) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
        pids.push_back(pid);
    }
    std::vector<avi_check::ToolResult> results(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        int status = 0;
        if (pids[i] > 0 && waitpid(pids[i], &status, 0) == pids[i] && WIFEXITED(status))
            results[i].exitCode = WEXITSTATUS(status);
        results[i].out = Text(scratch + "/" + std::to_string(i) + ".out");
        results[i].err = Text(scratch + "/" + std::to_string(i) + ".err");
    }
    return results;
}

}  // namespace export_testing
