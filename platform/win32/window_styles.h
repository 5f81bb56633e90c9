// Window, dialog and control styles, show states, placement flags and the parts of WM_COMMAND.
#pragma once

#include "platform/win32/types.h"

// Supplies the numbers from which window styles, show states and message parameters are built,
// plus helpers that pack two 16-bit halves into one parameter and take them apart. Style words
// combine with bitwise OR: the WS_ values occupy the upper 16 bits, while the dialog and control
// families use the lower 16. Families reuse the same low bits, so a low bit has meaning only once
// the kind of window is known.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Same bits as WS_GROUP and WS_TABSTOP above, so a test of 0x00020000 or 0x00010000 must also
// consider whether the window is a control or a captioned window.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// 0x80 is DS_MODALFRAME here, but SS_NOPREFIX, ES_AUTOHSCROLL and LBS_USETABSTOPS further down.
constexpr DWORD DS_SETFONT = 0x00000040;
constexpr DWORD DS_MODALFRAME = 0x00000080;
constexpr DWORD DS_FIXEDSYS = 0x00000008;
constexpr DWORD DS_CENTER = 0x00000800;

constexpr DWORD BS_PUSHBUTTON = 0x00000000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;
// The button type is a number in the low four bits: mask first, then compare. BS_PUSHBUTTON is 0,
// so testing it with & can never succeed.
constexpr DWORD BS_TYPEMASK = 0x0000000F;

constexpr DWORD SS_LEFT = 0x00000000;
constexpr DWORD SS_CENTER = 0x00000001;
constexpr DWORD SS_RIGHT = 0x00000002;
constexpr DWORD SS_ICON = 0x00000003;
constexpr DWORD SS_TYPEMASK = 0x0000001F;
constexpr DWORD SS_NOPREFIX = 0x00000080;
// A text too long for the static is cut with an ellipsis: at its end, after a word, or in the
// middle of a path (keeping its last component).
constexpr DWORD SS_ENDELLIPSIS = 0x00004000;
constexpr DWORD SS_PATHELLIPSIS = 0x00008000;
constexpr DWORD SS_WORDELLIPSIS = 0x0000C000;
// A two-bit field, not separate flags: SS_WORDELLIPSIS equals SS_ENDELLIPSIS | SS_PATHELLIPSIS.
// Compare the masked value with ==, since style & SS_ENDELLIPSIS is also nonzero for 0xC000.
constexpr DWORD SS_ELLIPSISMASK = 0x0000C000;

constexpr DWORD ES_LEFT = 0x00000000;
constexpr DWORD ES_CENTER = 0x00000001;
constexpr DWORD ES_RIGHT = 0x00000002;
constexpr DWORD ES_AUTOHSCROLL = 0x00000080;
constexpr DWORD ES_READONLY = 0x00000800;

constexpr DWORD LBS_NOTIFY = 0x00000001;
constexpr DWORD LBS_SORT = 0x00000002;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x00000010;
constexpr DWORD LBS_HASSTRINGS = 0x00000040;
constexpr DWORD LBS_USETABSTOPS = 0x00000080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x00000100;

constexpr DWORD PBS_SMOOTH = 0x00000001;

// Show states (ShowWindow, m_nCmdShow).
constexpr int SW_HIDE = 0;
// Show states are consecutive numbers, not bits: 3 is SW_SHOWMAXIMIZED, not a mix of 1 and 2.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Window words.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;

// System metrics.
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

// The default position of a new top-level window.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Ids of dialog controls that need no id of their own.
constexpr int IDC_STATIC = -1;

constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// Widening before the shift keeps the high half out of signed int arithmetic. MAKEWPARAM(0x0012,
// 1) gives 0x00010012, from which LOWORD returns 0x0012 and HIWORD 1.
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return WPARAM(low) | (WPARAM(high) << 16); }
// The halves join as an unsigned DWORD, so an LPARAM wider than 32 bits gets zeros above them: a
// high half of 0xFFFF gives 0xFFFF0000, not a negative number. Signed halves must be narrowed to
// 16 bits again by the reader.
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return LPARAM(DWORD(low) | (DWORD(high) << 16)); }
constexpr LRESULT MAKELRESULT(WORD low, WORD high) { return LRESULT(DWORD(low) | (DWORD(high) << 16)); }
