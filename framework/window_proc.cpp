// The window procedure's entry and the report of an exception that leaves a handler.
#include <exception>
#include <utility>

#include "framework/exception.h"
#include "framework/win_app.h"
#include "framework/window.h"

namespace fw {
namespace {

thread_local const MSG* g_currentMessage = nullptr;
unsigned long g_messagesHandled = 0;

LRESULT ReportException(CException* e, const MSG& msg)
{
    if (CWinApp* app = AfxGetApp()) return app->ProcessWndProcException(e, &msg);
    return CWinApp::ReportWndProcException(e, &msg);
}

}  // namespace

LRESULT CallWindowProc(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsLiveWindow(wnd)) return 0;
    ++g_messagesHandled;
    const MSG msg{wnd, message, wParam, lParam};
    const MSG* outer = std::exchange(g_currentMessage, &msg);
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
        g_currentMessage = outer;
        return result;
    } catch (CException* e) {
        g_currentMessage = outer;
        result = ReportException(e, msg);
        if (e) e->Delete();
    } catch (...) {
        // Nothing may unwind through the window system's loop; a foreign exception has no
        // text of the framework's, so it is reported as an internal error.
        g_currentMessage = outer;
        CException plain;
        result = ReportException(&plain, msg);
    }
    return result;
}

unsigned long MessagesHandled()
{
    return g_messagesHandled;
}

}  // namespace fw

const MSG* CWnd::GetCurrentMessage()
{
    return fw::g_currentMessage;
}

LRESULT CWnd::Default()
{
    const MSG* msg = GetCurrentMessage();
    if (!msg || msg->hwnd != this) return 0;
    return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}
