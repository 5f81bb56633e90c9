// A frame's menu and accelerator table in Qt: the menu bar shows the frame's current menu; a
// pop-up asks the frame for its items' states (WM_INITMENUPOPUP) each time it opens; an item or
// a shortcut sends WM_COMMAND to the frame (notification code 0 for menus, 1 for accelerators).
#pragma once

#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <vector>

#include "framework/accelerator.h"

class CWnd;

namespace fw::ui {

// The key sequence of an accelerator entry; empty for a key Qt cannot name.
QKeySequence KeySequenceOf(const ACCEL& entry);

class FrameMenuBar {
public:
    FrameMenuBar(CWnd& frame, QMenuBar* bar) : m_frame(frame), m_bar(bar) {}

    // Shows the frame's menu as it is now. The menus shown before go once control is back in
    // the event loop, since one of them may be the sender of the command that changed the menu.
    void Rebuild();

private:
    void FillPopup(QMenu* popup, int topIndex);

    CWnd& m_frame;
    QPointer<QMenuBar> m_bar;
};

// One shortcut per entry of the table, on the window, sending the entry's command to the frame.
std::vector<QShortcut*> InstallAccelerators(CWnd& frame, HACCEL table, QWidget* window);

}  // namespace fw::ui
