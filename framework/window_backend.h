// The interface between windows and the backend that shows them on a screen (framework/ui).
// Only one backend is installed at a time; without one, windows live without a screen.
#pragma once

#include <memory>
#include <string>

#include "framework/dc.h"
#include "platform/win32/geometry.h"
#include "platform/win32/types.h"

class CWinApp;
class CWnd;

namespace fw {

// What changed in a window's state, for its realized window to show.
// ShowState covers WS_VISIBLE, WS_MINIMIZE and WS_MAXIMIZE; Style any other style bit. Content
// is a control's own state (a list's items, a bar's position); Menu the menu bar's contents.
enum class WindowChange { Text, Enabled, ShowState, Geometry, Style, Icon, ZOrder, Focus, Font, Content, Menu };

// The realized window of one CWnd, owned by it. It reads the state from its CWnd.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    virtual void Sync(WindowChange change) = 0;
    // Paints what is waiting to be painted, now.
    virtual void UpdateNow() {}
    // The painter of the paint the window is in, else null.
    virtual Painter* CurrentPainter() { return nullptr; }
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // The realized window for a window that has just been created (its state is set, its
    // parent realized); null when the backend shows nothing for it.
    virtual std::unique_ptr<WindowPeer> CreatePeer(CWnd& wnd) = 0;
    // The horizontal and vertical dialog base units of a dialog font.
    virtual SIZE DialogBaseUnits(const std::string& faceName, int pointSize) = 0;
    // Runs a nested loop until EndModalLoop for the same window, or until the program quits.
    virtual void RunModalLoop(CWnd& wnd) = 0;
    virtual void EndModalLoop(CWnd& wnd) = 0;
    // Runs the application's loop (idle turns included) until the program quits.
    virtual void RunAppLoop(CWinApp& app) = 0;
    // Messages were posted: the loop must take them soon.
    virtual void MessagesPosted() = 0;
    // WM_QUIT was taken from the queue: every loop ends.
    virtual void QuitPosted() = 0;
    virtual bool StartTimer(CWnd& wnd, UINT_PTR id, UINT elapseMs) = 0;
    virtual void StopTimer(CWnd& wnd, UINT_PTR id) = 0;
};

// Installs a backend (not owned) and returns the previous one; null goes back to none.
WindowBackend* SetWindowBackend(WindowBackend* backend);
WindowBackend* CurrentWindowBackend();

// The base units of dialog fonts when no backend measures them.
constexpr SIZE kHeadlessDialogBaseUnits{6, 13};

// What a backend reports about changes the user made to a realized window.
struct UserChanges {
    // The user edited the text (edit boxes): the text is kept and the parent gets EN_CHANGE.
    static void TextEdited(CWnd& wnd, const std::string& text);
    // The window system resized the window: WM_SIZE.
    static void Resized(CWnd& wnd, int cx, int cy);
    static void Moved(CWnd& wnd, int x, int y);
    // The window system minimised, maximised or restored the window.
    static void ShowStateChanged(CWnd& wnd, bool minimized, bool maximized);
};

}  // namespace fw
