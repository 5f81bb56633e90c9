// Makes a top-level window with a caption reachable by the user's other processes: a window
// host of the platform's window transport, served from the Qt event loop (nested loops, modal
// dialogs and boxes included) through a notifier on its descriptor. A message sent from outside
// runs the window's handler through its window procedure (an exception is reported, the reply
// carries 0); a posted one joins the window's queue like PostMessage, except that a posted
// WM_CLOSE that arrives during a message check of long work is handled at once, as a click on
// the close box is.
#pragma once

#include <memory>
#include <string>

class CWnd;
class QSocketNotifier;

namespace win32 {
class WindowHost;
}

namespace fw::ui {

class WindowReach {
public:
    // Null when the window cannot be made reachable; the user is told why, once it is shown.
    static std::unique_ptr<WindowReach> Create(CWnd& wnd);
    ~WindowReach();

    void SetCaption(const std::string& caption);

private:
    // Shared with the notifier's handler, so a window destroyed by a message that its host is
    // serving keeps the host until the host's Serve has returned.
    struct Link;
    WindowReach() = default;

    std::shared_ptr<Link> m_link;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace fw::ui
