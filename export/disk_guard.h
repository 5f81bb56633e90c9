// The disk guard: a camera is closed once drive C runs low, wherever its AVI file is written.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win32/types.h"

namespace camrelay {

// Free bytes available to the user; FALSE when they cannot be measured.
using FreeSpaceSource = std::function<BOOL(uint64_t* freeBytes)>;

constexpr double kLowSpaceMegabytes = 20.0;  // 1 MB = 1,048,576 bytes

// The root of drive C ("C:\"), measured with GetDiskFreeSpaceExA.
BOOL FreeSpaceOnDriveC(uint64_t* freeBytes);

// True when the free space, in megabytes as a double, is not greater than 20.0. A query that
// fails says nothing about the drive, so a recording is not stopped for it.
bool DriveRunsLow(const FreeSpaceSource& source);

}  // namespace camrelay
