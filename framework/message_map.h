// The macros that write a class's message map:
//
//   // in the class:                        // in the .cpp file:
//   DECLARE_MESSAGE_MAP()                   BEGIN_MESSAGE_MAP(CCamrelayDlg, CDialog)
//                                               ON_WM_PAINT()
//                                               ON_MESSAGE(WM_CAM_OPEN, OnCamOpen)
//                                               ON_BN_CLICKED(IDC_ABORT, OnAbort)
//                                           END_MESSAGE_MAP()
//
// Handlers are named without '&', optionally qualified with a base class (`CWinApp::OnHelp`,
// which calls that class's version). Each entry becomes a small thunk that unpacks wParam and
// lParam and calls the handler with its own signature, so a handler of the wrong type does not
// compile. Entries are searched in order, the class's own table before its base's.
#pragma once

#include "framework/cmd_target.h"
#include "framework/cmd_ui.h"
#include "framework/window.h"

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                              \
    const fw::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
    const fw::MessageMap* theClass::GetThisMessageMap()                                     \
    {                                                                                       \
        using ThisClass = theClass;                                                         \
        using TheBaseClass = baseClass;                                                     \
        static_assert(sizeof(ThisClass) > 0 && sizeof(TheBaseClass) > 0);                  \
        static const fw::MessageEntry entries[] = {

#define END_MESSAGE_MAP()                                                                   \
            fw::MessageEntry{}};                                                            \
        static const fw::MessageMap map = {&TheBaseClass::GetThisMessageMap, entries};     \
        return &map;                                                                        \
    }

// The thunk: `self_` is the object, `wParam_` and `lParam_` the message's parameters.
#define FW_THUNK_(...)                                                                      \
    [](CCmdTarget* target_, WPARAM wParam_, LPARAM lParam_) -> LRESULT {                    \
        ThisClass* self_ = static_cast<ThisClass*>(target_);                                \
        (void)self_;                                                                        \
        (void)wParam_;                                                                      \
        (void)lParam_;                                                                      \
        __VA_ARGS__                                                                         \
    }

#define FW_ENTRY_(message, ...) fw::MessageEntry{UINT(message), 0, 0, 0, FW_THUNK_(__VA_ARGS__)},

// Any message: LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) FW_ENTRY_(message, return self_->memberFxn(wParam_, lParam_);)

// Commands (menus, accelerators, buttons): void handler().
#define ON_COMMAND(id, memberFxn) \
    fw::MessageEntry{WM_COMMAND, 0, UINT(id), UINT(id), FW_THUNK_(self_->memberFxn(); return 0;)},
// A range of commands: void handler(UINT id).
#define ON_COMMAND_RANGE(firstId, lastId, memberFxn)                \
    fw::MessageEntry{WM_COMMAND, 0, UINT(firstId), UINT(lastId),    \
                     FW_THUNK_(self_->memberFxn(UINT(wParam_)); return 0;)},
// The state of a command (menus, accelerators): void handler(CCmdUI*).
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                    \
    fw::MessageEntry{WM_COMMAND, UINT(-1), UINT(id), UINT(id),                                 \
                     FW_THUNK_(self_->memberFxn(reinterpret_cast<CCmdUI*>(lParam_)); return 0;)},
// A range of commands' states: void handler(CCmdUI*).
#define ON_UPDATE_COMMAND_UI_RANGE(firstId, lastId, memberFxn)                                 \
    fw::MessageEntry{WM_COMMAND, UINT(-1), UINT(firstId), UINT(lastId),                        \
                     FW_THUNK_(self_->memberFxn(reinterpret_cast<CCmdUI*>(lParam_)); return 0;)},
// A control's notification through WM_COMMAND: void handler().
#define ON_CONTROL(code, id, memberFxn) \
    fw::MessageEntry{WM_COMMAND, UINT(code), UINT(id), UINT(id), FW_THUNK_(self_->memberFxn(); return 0;)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// A control's notification through WM_NOTIFY: void handler(NMHDR*, LRESULT* result).
#define ON_NOTIFY(code, id, memberFxn)                                                       \
    fw::MessageEntry{WM_NOTIFY, UINT(code), UINT(id), UINT(id), FW_THUNK_(                   \
        LRESULT result_ = 0; self_->memberFxn(reinterpret_cast<NMHDR*>(lParam_), &result_); \
        return result_;)},

// Window messages with their own handler signatures.
#define ON_WM_CREATE() FW_ENTRY_(WM_CREATE, return self_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam_));)
#define ON_WM_DESTROY() FW_ENTRY_(WM_DESTROY, self_->OnDestroy(); return 0;)
#define ON_WM_CLOSE() FW_ENTRY_(WM_CLOSE, self_->OnClose(); return 0;)
#define ON_WM_PAINT() FW_ENTRY_(WM_PAINT, self_->OnPaint(); return 0;)
#define ON_WM_QUERYDRAGICON() \
    FW_ENTRY_(WM_QUERYDRAGICON, return reinterpret_cast<LRESULT>(self_->OnQueryDragIcon());)
#define ON_WM_TIMER() FW_ENTRY_(WM_TIMER, self_->OnTimer(UINT_PTR(wParam_)); return 0;)
#define ON_WM_SIZE() \
    FW_ENTRY_(WM_SIZE, self_->OnSize(UINT(wParam_), short(LOWORD(lParam_)), short(HIWORD(lParam_))); return 0;)
#define ON_WM_SYSCOMMAND() FW_ENTRY_(WM_SYSCOMMAND, self_->OnSysCommand(UINT(wParam_), lParam_); return 0;)
#define FW_MOUSE_ENTRY_(message, handler) \
    FW_ENTRY_(message, self_->handler(UINT(wParam_), fw::PointFromLParam(lParam_)); return 0;)
#define ON_WM_MOUSEMOVE() FW_MOUSE_ENTRY_(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() FW_MOUSE_ENTRY_(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() FW_MOUSE_ENTRY_(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() FW_MOUSE_ENTRY_(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_MEASUREITEM()                                                                    \
    FW_ENTRY_(WM_MEASUREITEM,                                                                  \
              self_->OnMeasureItem(int(wParam_), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam_)); \
              return TRUE;)
#define ON_WM_DRAWITEM()                                                                     \
    FW_ENTRY_(WM_DRAWITEM,                                                                   \
              self_->OnDrawItem(int(wParam_), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam_));   \
              return TRUE;)
