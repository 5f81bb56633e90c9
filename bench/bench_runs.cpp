/*
 * Times pieces of work against one another and prints the figures, and supplies two things such
 * work needs: an input file and a way to run another program. Interleaved times one run after
 * another through SecondsOf and files each under its contender; PrintRuns then condenses such a
 * list, which must hold at least one run.
 */
#include "bench/bench_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

namespace bench {

bool MakeBenchFile(const std::string& path, uint64_t size)
{
    std::vector<unsigned char> block(1 << 20);
    unsigned x = 12345;
    for (auto& b : block) b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool written = true;
    for (uint64_t done = 0; done < size && written; done += block.size()) {
        // Numbers the blocks so that neighbouring ones differ; the byte wraps, so block 256 equals
        // block 0. Only whole blocks are written: a size of 1.5 MiB would give 2 MiB.
        block[0] = static_cast<unsigned char>(done >> 20);
        written = std::fwrite(block.data(), 1, block.size(), f) == block.size();
    }
    return std::fclose(f) == 0 && written;
}

bool RunQuiet(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The tests run left to right, so nothing is waited for unless the spawn succeeded; death by a
    // signal counts as failure.
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double SecondsOf(const std::function<void()>& work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Runs::Median() const
{
    std::vector<double> v = seconds;
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    // Sorted runs of 1, 2, 3 and 10 s give (2 + 3) / 2 = 2.5 s.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<Runs> Interleaved(const std::vector<Contender>& contenders, int rounds)
{
    std::vector<Runs> runs(contenders.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < contenders.size(); ++i) runs[i].seconds.push_back(SecondsOf(contenders[i].work));
    return runs;
}

void PrintRuns(const std::string& name, const Runs& runs, double mib)
{
    std::printf("%-48s %6.3f s (%.3f to %.3f)  %6.0f MiB/s\n", name.c_str(), runs.Median(), runs.Low(), runs.High(),
                mib / runs.Median());
}

}  // namespace bench
