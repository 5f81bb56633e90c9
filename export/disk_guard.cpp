/*
 * Measures the free space of drive C and tells whether it has fallen to the limit for recording.
 */
#include "export/disk_guard.h"

#include <cmath>

#include "platform/win32/system_services.h"

namespace camrelay {

BOOL FreeSpaceOnDriveC(uint64_t* freeBytes)
{
    uint64_t total = 0, totalFree = 0;
    return win32::GetDiskFreeSpaceExA("C:\\", freeBytes, &total, &totalFree);
}

bool DriveRunsLow(const FreeSpaceSource& source)
{
    uint64_t freeBytes = 0;
    if (!source || !source(&freeBytes)) return false;
    const double megabytes = std::ldexp(double(freeBytes), -20);
    // 20,971,520 bytes give exactly 20.0 and count as low; one byte more does not.
    return !(megabytes > kLowSpaceMegabytes);
}

}  // namespace camrelay
