// What export_bench's parts share: the station's load, the way a run gives up, and thread time.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

constexpr int kCameras = 32;
constexpr auto kPeriod = std::chrono::milliseconds(100);  // 10 frames per second

// A benchmark that cannot measure what it says stops with the reason.
[[noreturn]] inline void Fail(const std::string& why)
{
    std::fprintf(stderr, "export_bench: %s\n", why.c_str());
    std::exit(1);
}

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace bench
