// What a window takes from another process. There a message's parameters are numbers, never
// addresses: a pointer or handle (windows, menus, icons, device contexts are objects of this
// process) sent by another process names nothing here, and one answered would tell it where
// this process keeps its memory. The transport copies no data across, so every message whose
// parameters or result are such pointers is refused before any handler runs.
#pragma once

#include <optional>

#include "platform/win32/types.h"
#include "platform/win32/window_transport.h"

namespace win32 {

// True for the system messages (below WM_USER) whose wParam, lParam or result is a pointer or
// handle: WM_CREATE, WM_SETTEXT, WM_GETTEXT, WM_NOTIFY, WM_SETICON, WM_GETICON,
// WM_QUERYDRAGICON, WM_INITMENUPOPUP, the owner-draw, focus, menu, colour, MDI, list and combo
// box messages and the like.
bool CarriesPointer(UINT message);

// The message as the window's handler may see it, or nullopt when it is refused (a send is
// answered 0, a post dropped). A command's or timer's lParam, a control's handle or a callback,
// arrives as 0: from outside, a command is one of a menu or an accelerator.
std::optional<WindowMessage> AdmitForeignMessage(const WindowMessage& msg);

}  // namespace win32
