#include "framework/ui/window_reach.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "framework/message_box.h"
#include "framework/message_queue.h"
#include "framework/ui/input_gate.h"
#include "framework/window.h"
#include "platform/win32/window_transport.h"

namespace fw::ui {

struct WindowReach::Link {
    CWnd* wnd = nullptr;  // null once the window has gone
    std::unique_ptr<win32::WindowHost> host;
};

namespace {

void ReportUnreachable(const std::string& why)
{
    // After the window's creation has finished, from the event loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [why] { AfxMessageBox("Other programs cannot reach this window: " + why, MB_ICONEXCLAMATION); },
        Qt::QueuedConnection);
}

}  // namespace

std::unique_ptr<WindowReach> WindowReach::Create(CWnd& wnd)
{
    auto link = std::make_shared<Link>();
    link->wnd = &wnd;
    Link* raw = link.get();  // the host (and so these functions) never outlives its link
    auto dispatch = [raw](const win32::WindowMessage& m, bool sent) -> LRESULT {
        CWnd* target = raw->wnd;
        if (!target) return 0;
        if (sent) return fw::CallWindowProc(target, m.message, m.wParam, m.lParam);
        // Long work takes no posted messages, but a close request from outside reaches the
        // window at once, as a click on its close box does.
        if (m.message == WM_CLOSE && InputGate::Instance() && InputGate::Instance()->InCheck())
            return fw::CallWindowProc(target, m.message, m.wParam, m.lParam);
        fw::PostWindowMessage(target, m.message, m.wParam, m.lParam);
        return 0;
    };
    auto userData = [raw]() -> uint32_t { return raw->wnd ? uint32_t(raw->wnd->GetWindowLong(GWL_USERDATA)) : 0; };
    CString caption;
    wnd.GetWindowText(caption);
    std::string error;
    link->host = win32::WindowHost::Create(caption, dispatch, userData, &error);
    if (!link->host) {
        ReportUnreachable(error.empty() ? "the window transport is not available." : error);
        return nullptr;
    }
    std::unique_ptr<WindowReach> reach(new WindowReach);
    reach->m_notifier = new QSocketNotifier(link->host->PollDescriptor(), QSocketNotifier::Read);
    std::weak_ptr<Link> weak = link;
    QObject::connect(reach->m_notifier, &QSocketNotifier::activated, reach->m_notifier, [weak] {
        if (std::shared_ptr<Link> held = weak.lock(); held && held->host) held->host->Serve();
    });
    reach->m_link = std::move(link);
    return reach;
}

WindowReach::~WindowReach()
{
    m_link->wnd = nullptr;
    // The notifier may be the one whose handler runs now: it goes once control is back in the loop.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_link.reset();
}

void WindowReach::SetCaption(const std::string& caption)
{
    if (m_link->host) m_link->host->SetCaption(caption);
}

}  // namespace fw::ui
