// Failures of the syncs that make the recordings durable beside the service (vfw.h), reported as
// the framework's file errors for the recording, with their cause: "A hardware I/O error was
// reported while accessing cam3.avi.", "Disk full while accessing cam3.avi.".
#pragma once

#include <mutex>
#include <vector>

#include "platform/vfw/vfw.h"

namespace camrelay {

// Shows the failure in a box now (on the window's thread).
void ShowSyncFailure(const vfw::Failure& failure);
// Raises it as a CFileException, for a handler whose request reports it.
[[noreturn]] void ThrowSyncFailure(const vfw::Failure& failure);

// Failures of files that nobody waits for (closed by a posted request, by the disk guard or at
// the end), kept from the library's threads until the window's thread shows them.
class SyncReports {
public:
    void Add(vfw::Failure failure);  // from any thread
    void ShowWaiting();              // on the window's thread: one box each

private:
    std::mutex m_lock;
    std::vector<vfw::Failure> m_waiting;
};

}  // namespace camrelay
