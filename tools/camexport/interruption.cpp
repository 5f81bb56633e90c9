/*
 * Turns the first of three termination signals into a flag that the export polls, and later lets
 * the process die by that same signal. NoteInterruptions installs the handler, Interruption reads
 * the flag, and EndByInterruption comes last, once cleanup is done.
 */
#include "tools/camexport/interruption.h"

#include <signal.h>

namespace camexport {
namespace {

volatile sig_atomic_t g_interruption = 0;

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: a store, nothing else. The first signal is the one the program ends by.
extern "C" void NoteSignal(int signal)
{
    if (g_interruption == 0) g_interruption = signal;
}

}  // namespace

void NoteInterruptions()
{
    for (const int signal : kInterruptions) {
        struct sigaction was {};
        if (::sigaction(signal, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        // Without SA_RESTART a slow read or write cut short by the signal could fail with EINTR.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

int Interruption()
{
    return g_interruption;
}

void EndByInterruption()
{
    const int signal = g_interruption;
    if (signal == 0) return;
    struct sigaction action {};
    // The default action must be back before raise, or NoteSignal would take the signal again and
    // the program would go on.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

}  // namespace camexport
