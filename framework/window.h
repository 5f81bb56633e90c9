// Windows without a screen: a CWnd holds its window's state (class, text, styles, id, place,
// user-data word, icons, children) and handles messages through its message map. A window
// backend (framework/ui, over Qt) realizes the window on a screen and reports the user's input
// back as messages; without a backend every window still exists, keeps its state and handles
// sent and posted messages, so programs' windows and handlers are tested without a display.
//
// A window's handle is the window object itself: m_hWnd is `this` while the window exists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/cmd_target.h"
#include "framework/dc.h"
#include "framework/geometry.h"
#include "framework/icon.h"
#include "framework/strings.h"
#include "platform/win32/geometry.h"
#include "platform/win32/types.h"
#include "platform/win32/window_messages.h"
#include "platform/win32/window_styles.h"

class CMenu;
class CDataExchange;
class CWnd;
using HWND = CWnd*;

namespace fw {
class WindowPeer;
enum class WindowChange;
struct UserChanges;
}  // namespace fw

// In the class body: the class has a message map (BEGIN_MESSAGE_MAP in its .cpp file).
#define DECLARE_MESSAGE_MAP()                                  \
protected:                                                     \
    static const fw::MessageMap* GetThisMessageMap();          \
    const fw::MessageMap* GetMessageMap() const override;

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    UINT hMenu = 0;  // a child's control id
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
constexpr UINT NM_CUSTOMDRAW = UINT(-12);
constexpr LRESULT CDRF_DODEFAULT = 0;

// Owner-drawn controls.
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_FOCUS = 0x0010;

struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem{};
    ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

namespace fw {
// A window's font: the face and size a dialog template names (empty: the system's font).
struct FontSpec {
    std::string faceName;
    int pointSize = 0;
};
}  // namespace fw

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
    DECLARE_MESSAGE_MAP()
public:
    CWnd();
    ~CWnd() override;  // destroys the window if it still exists
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hWnd) { return hWnd; }

    // Places for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // --- Creation and destruction
    // May change the creation parameters; FALSE stops the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Creates the window: PreCreateWindow, the state, the realized window (with a backend),
    // WM_CREATE (-1 from it destroys the window again), then shows it when WS_VISIBLE is set.
    virtual BOOL CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                          int x, int y, int nWidth, int nHeight, CWnd* pParentWnd, UINT nID,
                          void* lpParam = nullptr);
    virtual BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID);
    // WM_DESTROY, then the children, then the window itself; its waiting posted messages are
    // dropped. When it was the application's main window, the application is asked to quit.
    virtual BOOL DestroyWindow();
    // Called last when the window has gone; frames delete themselves here.
    virtual void PostNcDestroy() {}

    // --- Messages
    // Runs the window's handler now (through its window procedure, which reports an exception
    // that leaves the handler). An object without a window handles it too.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message; it is handled when the thread's message loop takes it.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Looks the message up in the map chain; TRUE with the result when a handler took it.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The window class's own handling of a message no handler took.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Moves data between members and controls through DoDataExchange; FALSE when it failed
    // (a box has said why). Dialogs and form views exchange; a plain window has nothing to.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange*) {}
    // A command (code 0, or 1 for an accelerator) runs only when its command-UI state is
    // available at that moment, however it came: clicked, posted, sent from another process.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // After this window's own map, the state of a command that one of its controls gives is the
    // control's: a disabled button's command is unavailable.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    // The command's state as its route answers it (an update handler, else a control of that
    // id, else available).
    BOOL IsCommandAvailable(UINT nID);
    // The default handling of the message being handled now.
    LRESULT Default();
    // The message being handled now (null outside a handler).
    static const MSG* GetCurrentMessage();

    // --- Text and state
    void SetWindowText(const char* text);
    void SetWindowText(const CString& text) { SetWindowText(text.c_str()); }
    void GetWindowText(CString& text) const { text = m_strText; }
    int GetWindowTextLength() const { return int(m_strText.size()); }
    // Returns nonzero when the window was disabled before.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const { return (m_dwStyle & WS_DISABLED) == 0; }
    // Returns nonzero when the window was visible before.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const { return (m_dwStyle & WS_MINIMIZE) != 0; }
    BOOL IsZoomed() const { return (m_dwStyle & WS_MAXIMIZE) != 0; }
    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetExStyle() const { return m_dwExStyle; }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    // GWL_USERDATA, GWL_STYLE, GWL_EXSTYLE, GWL_ID; 0 for any other index.
    LONG GetWindowLong(int nIndex) const;
    LONG SetWindowLong(int nIndex, LONG dwNewLong);
    const CString& GetClassName() const { return m_strClassName; }
    // The font of the window and, unless they have their own, its children.
    const fw::FontSpec& GetFontSpec() const { return m_font; }
    void SetFontSpec(const fw::FontSpec& font);

    // --- Place. Top-level windows are placed on the screen, children in their parent's client
    // area. A top-level window's size is its client size (the window system draws its frame).
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT rect) const;  // on the screen
    void GetClientRect(LPRECT rect) const;  // (0, 0, width, height)
    BOOL IsTopMost() const { return (m_dwExStyle & WS_EX_TOPMOST) != 0; }

    // --- Painting
    // Paints what is waiting to be painted, now.
    void UpdateWindow();

    // --- Children
    int GetDlgCtrlID() const { return int(m_nID); }
    CWnd* GetDlgItem(int nID) const;
    CWnd* GetParent() const { return m_pParentWnd; }
    const std::vector<CWnd*>& GetChildren() const { return m_children; }
    void SetDlgItemText(int nID, const char* text);
    int GetDlgItemText(int nID, CString& text) const;
    void SetDlgItemInt(int nID, UINT value, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* pTranslated = nullptr, BOOL bSigned = TRUE) const;
    CWnd* SetFocus();

    // --- The menu bar (top-level windows): the menu shown, not owned by the window.
    CMenu* GetMenu() const { return m_pMenu; }
    BOOL SetMenu(CMenu* pMenu);
    // Shows the menu's items again after they changed.
    void DrawMenuBar();

    // Sends the message to every child (and with bDeep, their children), parents first.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);

    // --- Icons, boxes, timers
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    // A message box; without a caption it carries the application's title.
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);
    // WM_TIMER every nElapse ms while the window exists; 0 when no backend can time it.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // --- The realized window (null without a backend, or before creation / after destruction)
    fw::WindowPeer* Peer() const { return m_peer.get(); }
    // The window is owned by its parent, which deletes it when it is destroyed (controls made
    // from a dialog template).
    void SetOwnedByParent(bool owned) { m_bOwnedByParent = owned; }

protected:
    void OnClose() { Default(); }
    void OnPaint() { Default(); }
    void OnDestroy() { Default(); }
    // The window class's last word on the creation parameters, after PreCreateWindow (an MDI
    // child is always a child of its client area, whatever style it asked for).
    virtual void AdjustCreateStruct(CREATESTRUCT&) {}

private:
    friend struct fw::UserChanges;
    void Changed(fw::WindowChange change);
    void DestroyChildren();
    LRESULT HandleIcon(UINT message, WPARAM wParam, LPARAM lParam);

    CString m_strClassName;
    CString m_strText;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    UINT m_nID = 0;
    CWnd* m_pParentWnd = nullptr;
    RECT m_rect{};  // top-level: on the screen; child: in the parent's client area
    LONG_PTR m_userData = 0;
    HICON m_hIconBig = nullptr;
    HICON m_hIconSmall = nullptr;
    fw::FontSpec m_font;
    CMenu* m_pMenu = nullptr;
    std::vector<CWnd*> m_children;
    std::unique_ptr<fw::WindowPeer> m_peer;
    bool m_bOwnedByParent = false;
    bool m_bDestroying = false;
};

namespace fw {

// The window procedure's entry for every message from outside the program's own code (the
// screen, the message loop, other processes) and for SendMessage: runs wnd's WindowProc. An
// exception that leaves it is reported by the application (a stop box, "Internal application
// error." unless the exception has its own text) and deleted, and the result is 0 (-1 for
// WM_CREATE); the program goes on.
LRESULT CallWindowProc(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);

// True while the object is a live CWnd (constructed and not yet destroyed).
bool IsLiveWindow(const CWnd* wnd);

// Counts every message handled through CallWindowProc (the message loop's idle bookkeeping).
unsigned long MessagesHandled();

}  // namespace fw

// The platform's window functions over window handles; a null handle, or one whose window
// object has gone, does nothing.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
LONG GetWindowLong(HWND hWnd, int nIndex);
// SM_CXICON, SM_CYICON (32), SM_CXSMICON, SM_CYSMICON, SM_CXVSCROLL (16); 0 for others.
int GetSystemMetrics(int index);
