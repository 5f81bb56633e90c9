/*
 * Keeps one first-in, first-out list of posted messages together with the quit state. Posting
 * appends a record and tells the current backend, if there is one; dispatching takes records from
 * the front and hands them to the window procedure. A quit travels through the same list, so
 * messages posted before it are taken first.
 */
#include "framework/message_queue.h"

#include <deque>

#include "framework/window.h"
#include "framework/window_backend.h"

namespace fw {
namespace {

struct Posted {
    CWnd* wnd;  // null for WM_QUIT
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Never destroyed: window objects with static lifetime drop their messages at exit.
std::deque<Posted>& Queue()
{
    static auto& queue = *new std::deque<Posted>;
    return queue;
}
bool g_quit = false;
int g_exitCode = 0;

void Wake()
{
    if (WindowBackend* backend = CurrentWindowBackend()) backend->MessagesPosted();
}

}  // namespace

bool PostWindowMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsLiveWindow(wnd)) return false;
    Queue().push_back({wnd, message, wParam, lParam});
    Wake();
    return true;
}

void PostQuitMessage(int exitCode)
{
    Queue().push_back({nullptr, WM_QUIT, WPARAM(exitCode), 0});
    Wake();
}

size_t DispatchPostedMessages()
{
    // The count is fixed at the start: with three waiting and a handler that posts a fourth, the
    // fourth stays for the next call.
    size_t waiting = Queue().size();
    size_t taken = 0;
    // A handler may run a nested loop that takes some of these itself.
    while (waiting-- > 0 && !Queue().empty()) {
        // Copied and removed before the call, since the handler may post, drop or dispatch
        // messages and so change the queue.
        const Posted m = Queue().front();
        Queue().pop_front();
        ++taken;
        if (m.message == WM_QUIT && !m.wnd) {
            g_quit = true;
            g_exitCode = int(m.wParam);
            if (WindowBackend* backend = CurrentWindowBackend()) backend->QuitPosted();
            break;
        }
        CallWindowProc(m.wnd, m.message, m.wParam, m.lParam);
    }
    return taken;
}

size_t PostedMessageCount()
{
    return Queue().size();
}

bool QuitRequested()
{
    return g_quit;
}

int QuitExitCode()
{
    return g_exitCode;
}

void DropPostedMessages(const CWnd* wnd)
{
    std::erase_if(Queue(), [wnd](const Posted& m) { return m.wnd == wnd; });
}

void ResetMessageQueue()
{
    Queue().clear();
    g_quit = false;
    g_exitCode = 0;
}

}  // namespace fw

void AfxPostQuitMessage(int exitCode)
{
    fw::PostQuitMessage(exitCode);
}
