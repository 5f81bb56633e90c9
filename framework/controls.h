// The standard controls' windows and their own handling of control messages, and the table of
// control classes from which dialog templates create their controls.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/window.h"

namespace fw {

inline constexpr const char* kDialogClass = "#32770";
inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kListBoxClass = "ListBox";
inline constexpr const char* kProgressClass = "msctls_progress32";

// Makes the window object for a control class. A program or a later part of the framework may
// register its own (a list box with its items, say); unknown classes get a plain CWnd.
using ControlFactory = std::function<std::unique_ptr<CWnd>()>;
void RegisterControlClass(const std::string& className, ControlFactory factory);
std::unique_ptr<CWnd> CreateControlObject(const std::string& className);

}  // namespace fw

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    // BM_CLICK: an enabled button tells its parent BN_CLICKED. BM_SETSTYLE changes the button's
    // kind (default push button or not). BM_GETCHECK/BM_SETCHECK keep a check state.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL IsDefaultButton() const { return (GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }

private:
    int m_nCheck = 0;
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // STM_SETICON / STM_GETICON for icon statics (SS_ICON), which take the icon's size.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HICON GetIcon() const { return m_hStaticIcon; }

private:
    HICON m_hStaticIcon = nullptr;
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    // EM_SETREADONLY switches ES_READONLY.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

constexpr UINT EM_SETREADONLY = 0x00CF;
