// Ending by the system: SIGTERM, SIGINT and SIGHUP reach the main window as a close request, so
// open files are finished and nothing is left half written. The signal handler only writes the
// signal's number to a pipe; a notifier on the pipe's other end delivers WM_CLOSE to the main
// window from the event loop, at once, as a click on its close box would (also during long work,
// at its next message check). Without a main window the program is asked to quit.
#pragma once

#include <csignal>
#include <memory>

class QSocketNotifier;

namespace fw::ui {

class SignalCloseRequests {
public:
    SignalCloseRequests();  // installs the handlers
    ~SignalCloseRequests();  // puts the previous handlers back
    SignalCloseRequests(const SignalCloseRequests&) = delete;
    SignalCloseRequests& operator=(const SignalCloseRequests&) = delete;

    bool Installed() const { return m_notifier != nullptr; }

private:
    void Deliver();

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previous[3] = {};
    bool m_delivering = false;
    bool m_again = false;
};

}  // namespace fw::ui
