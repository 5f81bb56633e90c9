// What the sealing benchmarks share: a large file of fixed pseudo-random bytes, another program
// run with its output thrown away, and figures of interleaved, repeated runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// `size` bytes (a whole number of MiB) of a fixed sequence into `path`; false when it failed.
bool MakeBenchFile(const std::string& path, uint64_t size);

// Runs a program found in PATH (or by its path), its standard output to /dev/null; true when
// it exited 0.
bool RunQuiet(const std::vector<std::string>& argv);

double SecondsOf(const std::function<void()>& work);

struct Runs {
    std::vector<double> seconds;
    double Median() const;
    double Low() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double High() const { return *std::max_element(seconds.begin(), seconds.end()); }
};

// Each contender once a round, in turn, for `rounds` rounds; the runs by contender.
struct Contender {
    std::string name;
    std::function<void()> work;
};
std::vector<Runs> Interleaved(const std::vector<Contender>& contenders, int rounds);

// "NAME  0.838 s (0.836 to 0.846)  1222 MiB/s" for `mib` MiB.
void PrintRuns(const std::string& name, const Runs& runs, double mib);

}  // namespace bench
