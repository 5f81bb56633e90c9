// The thread's queue of posted messages. PostMessage appends; the message loop (the backend's,
// or DispatchPostedMessages without one) takes them in order. WM_QUIT ends the loops.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

class CWnd;

namespace fw {

// False when wnd is not a live window object.
bool PostWindowMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Handles the messages that wait now, in order (not those posted meanwhile), each through the
// window procedure; stops after taking WM_QUIT. Returns how many were taken.
size_t DispatchPostedMessages();
size_t PostedMessageCount();

// WM_QUIT has been taken from the queue; its exit code.
bool QuitRequested();
int QuitExitCode();

// Drops every waiting message of the window (when it is destroyed).
void DropPostedMessages(const CWnd* wnd);
// Empties the queue and forgets a quit (a fresh start, for tests).
void ResetMessageQueue();

}  // namespace fw

void AfxPostQuitMessage(int exitCode);
