/*
 * Carries a signal out of its handler into the event loop through a pipe. The constructor opens
 * the pipe, publishes its write end in a global and only then installs the handlers; the
 * destructor puts the old handlers back before it takes the pipe away. Deliver empties the pipe
 * and turns whatever was in it into one close request.
 */
#include "framework/ui/signal_close.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "framework/message_queue.h"
#include "framework/win_app.h"
#include "framework/window.h"

namespace fw::ui {
namespace {

constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
// The handler can reach only a global, and this type can be read there without tearing. It is -1
// while there is no pipe.
volatile sig_atomic_t g_writeEnd = -1;

void OnSignal(int signo)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    if (g_writeEnd >= 0) {
        const ssize_t n = write(g_writeEnd, &byte, 1);  // a full pipe already holds a request
        (void)n;
    }
    errno = saved;
}

}  // namespace

SignalCloseRequests::SignalCloseRequests()
{
    // Non-blocking matters at both ends: the handler cannot hang on a full pipe, and the read loop
    // in Deliver stops when the pipe is empty. On failure m_notifier stays null, so the destructor
    // restores no handlers.
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_writeEnd = m_pipe[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { Deliver(); });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &m_previous[i]);
}

SignalCloseRequests::~SignalCloseRequests()
{
    if (m_notifier)
        for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &m_previous[i], nullptr);
    g_writeEnd = -1;
    // The notifier has to go before the descriptor it watches is closed.
    m_notifier.reset();
    for (int fd : m_pipe)
        if (fd >= 0) close(fd);
}

void SignalCloseRequests::Deliver()
{
    unsigned char bytes[64];
    bool any = false;
    while (read(m_pipe[0], bytes, sizeof bytes) > 0) any = true;
    if (!any) return;
    // Several signals at once are one request; one that arrives while the close is being
    // handled (its handler may run a loop) is delivered after it.
    if (m_delivering) {
        m_again = true;
        return;
    }
    m_delivering = true;
    do {
        m_again = false;
        // Looked up again in each round, because the previous close may have destroyed the main
        // window.
        CWinApp* app = AfxGetApp();
        CWnd* main = app ? app->m_pMainWnd : nullptr;
        if (main && main->m_hWnd)
            fw::CallWindowProc(main, WM_CLOSE, 0, 0);
        else
            fw::PostQuitMessage(0);
    } while (m_again);
    m_delivering = false;
}

}  // namespace fw::ui
