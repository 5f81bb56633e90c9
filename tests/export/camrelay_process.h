// The real Camrelay program, started as a controlling application starts it: in a folder of
// the test's (its current directory, where the exchange files live) on Qt's offscreen platform,
// reached through the client library of window messages.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/window_transport.h"

namespace export_testing {

class CamrelayProcess {
public:
    // Starts the program in `folder` with these environment variables added; its standard
    // error goes to `errorLog`.
    // `descriptors`, when given, are the soft and hard limits of open descriptors it starts with.
    // `tracer`, when given, is a command that runs the program (its path is added last) as its
    // own child: strace -D, say, which leaves the program the process started here.
    CamrelayProcess(const std::string& folder, const std::string& errorLog,
                    const std::map<std::string, std::string>& environment = {},
                    std::optional<std::pair<rlim_t, rlim_t>> descriptors = std::nullopt,
                    const std::vector<std::string>& tracer = {});
    ~CamrelayProcess();  // kills it when it still runs
    CamrelayProcess(const CamrelayProcess&) = delete;
    CamrelayProcess& operator=(const CamrelayProcess&) = delete;

    // Waits (up to ten seconds) until its window "Camrelay" can be reached; false when not.
    bool Connect();
    const win32::WindowAddress& Address() const { return m_address; }
    // Sends the message and waits for the handler's result; false when it could not be sent.
    bool Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void Signal(int signo) const;
    // Waits (up to ten seconds) for the program to end; its exit status, nullopt when it did
    // not end normally in time.
    std::optional<int> WaitForExit();
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    win32::WindowAddress m_address;
    std::unique_ptr<win32::WindowConnection> m_connection;
};

}  // namespace export_testing
