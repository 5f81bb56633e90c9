/*
 * Maps control class names to window objects and gives buttons, statics and edits their own
 * answers to control messages. Registration and creation share one table, so a factory registered
 * at run time is used by the next control of that class. Each window procedure handles a few
 * messages itself and passes the rest to CWnd. What a message changes is kept either in the object
 * or in the window's style bits.
 */
#include "framework/controls.h"

#include <map>

#include "framework/list_box.h"
#include "framework/progress_ctrl.h"
#include "framework/window_backend.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace fw {
namespace {

// A function-local static is built on first use, so code that registers a class during static
// initialisation finds the table ready.
std::map<std::string, ControlFactory>& Factories()
{
    static std::map<std::string, ControlFactory> factories = {
        {kButtonClass, [] { return std::make_unique<CButton>(); }},
        {kStaticClass, [] { return std::make_unique<CStatic>(); }},
        {kEditClass, [] { return std::make_unique<CEdit>(); }},
        {kListBoxClass, [] { return std::make_unique<CListBox>(); }},
        {kProgressClass, [] { return std::make_unique<CProgressCtrl>(); }},
    };
    return factories;
}

}  // namespace

void RegisterControlClass(const std::string& className, ControlFactory factory)
{
    // Assignment replaces an earlier factory of the same name, built-in ones included. An empty
    // factory makes creation fall back to a plain CWnd.
    Factories()[className] = std::move(factory);
}

std::unique_ptr<CWnd> CreateControlObject(const std::string& className)
{
    auto it = Factories().find(className);
    if (it != Factories().end() && it->second) return it->second();
    return std::make_unique<CWnd>();
}

}  // namespace fw

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_CLICK:
        // A disabled or parentless button ignores the click. The lParam carries this object's
        // pointer, not a window handle.
        if (IsWindowEnabled() && GetParent())
            GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID()), WORD(BN_CLICKED)),
                                     reinterpret_cast<LPARAM>(this));
        return 0;
    case BM_SETSTYLE:
        // Only the BS_TYPEMASK bits come from wParam; other bits, such as WS_TABSTOP, keep their
        // value.
        SetWindowLong(GWL_STYLE, LONG((GetStyle() & ~BS_TYPEMASK) | (DWORD(wParam) & BS_TYPEMASK)));
        return 0;
    case BM_GETCHECK:
        return m_nCheck;
    case BM_SETCHECK:
        m_nCheck = int(wParam);
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case STM_SETICON: {
        // The old icon goes back to the sender and is not destroyed here.
        HICON previous = m_hStaticIcon;
        m_hStaticIcon = reinterpret_cast<HICON>(wParam);
        // An icon static takes the icon's size, whatever its template said.
        if ((GetStyle() & SS_TYPEMASK) == SS_ICON && m_hStaticIcon)
            SetWindowPos(nullptr, 0, 0, ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (Peer()) Peer()->Sync(fw::WindowChange::Icon);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(m_hStaticIcon);
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == EM_SETREADONLY) {
        // The bits to remove come first, then those to add: a nonzero wParam passes (0,
        // ES_READONLY), zero passes (ES_READONLY, 0).
        ModifyStyle(wParam ? 0 : ES_READONLY, wParam ? ES_READONLY : 0);
        return TRUE;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
