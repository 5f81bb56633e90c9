// Runs a test's action just before one chosen write or cut, as another program would act at that
// moment, and counts the syncs of one file: a hook of the stand-in for the C library's calls
// (tests/support/interposer) in the test program that links it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace syscall_watch {

// Runs `action` once, just before the next write of exactly `size` bytes to the file that
// `path` names now.
void BeforeWrite(const std::string& path, size_t size, std::function<void()> action);
// Runs `action` once, just before the next ftruncate of the file that `path` names now.
void BeforeTruncate(const std::string& path, std::function<void()> action);
// Counts fsync calls on the file that `path` names now, from zero.
void CountSyncs(const std::string& path);
int Syncs();
void Disarm();

}  // namespace syscall_watch
