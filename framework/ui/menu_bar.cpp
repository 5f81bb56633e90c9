/*
 * Builds a frame's menu bar, pop-ups and shortcuts in Qt and turns their signals back into
 * WM_COMMAND. Rebuild creates the top level only; FillPopup fills a pop-up as it opens, using
 * AddItems. Menu items and shortcuts both end in SendCommand. Their connections hold the frame and
 * a command id, not the CMenu item, so a changed menu leaves them no stale item.
 */
#include "framework/ui/menu_bar.h"

#include <QAction>
#include <QMenu>

#include "framework/menu.h"
#include "framework/window.h"
#include "platform/win32/window_styles.h"

namespace fw::ui {
namespace {

void SendCommand(CWnd* frame, UINT id, WORD code)
{
    // The id takes the low word and the code the high word: id 100 from an accelerator (code 1)
    // arrives as 0x10064. A frame that is gone gets nothing.
    if (fw::IsLiveWindow(frame) && frame->m_hWnd) fw::CallWindowProc(frame, WM_COMMAND, MAKEWPARAM(WORD(id), code), 0);
}

void AddItems(QMenu* popup, const CMenu& menu, CWnd* frame)
{
    for (const CMenu::Item& item : menu.Items()) {
        if (item.flags & MF_SEPARATOR) {
            popup->addSeparator();
            continue;
        }
        const QString text = QString::fromStdString(item.text);
        if (item.popup) {
            // Nested pop-ups are filled here in full, together with the top one; they send no
            // WM_INITMENUPOPUP of their own.
            AddItems(popup->addMenu(text), *item.popup, frame);
            continue;
        }
        QAction* action = popup->addAction(text);
        action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
        if (item.flags & MF_CHECKED) {
            // Qt ignores setChecked on an action that is not checkable.
            action->setCheckable(true);
            action->setChecked(true);
        }
        const UINT id = item.id;
        QObject::connect(action, &QAction::triggered, action, [frame, id] { SendCommand(frame, id, 0); });
    }
}

Qt::Key KeyOf(WORD vk)
{
    // Qt's key codes for capital letters and digits equal the virtual-key codes.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return Qt::Key(vk);
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key(Qt::Key_F1 + (vk - VK_F1));
    switch (vk) {
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_INSERT:
        return Qt::Key_Insert;
    case VK_DELETE:
        return Qt::Key_Delete;
    default:
        return Qt::Key_unknown;
    }
}

}  // namespace

QKeySequence KeySequenceOf(const ACCEL& entry)
{
    const Qt::Key key = KeyOf(entry.key);
    // Without FVIRTKEY the entry's key is a character, not a virtual key, so KeyOf's result does
    // not apply.
    if (key == Qt::Key_unknown || !(entry.fVirt & FVIRTKEY)) return {};
    Qt::KeyboardModifiers mods;
    if (entry.fVirt & FCONTROL) mods |= Qt::ControlModifier;
    if (entry.fVirt & FSHIFT) mods |= Qt::ShiftModifier;
    if (entry.fVirt & FALT) mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, key));
}

void FrameMenuBar::Rebuild()
{
    if (!m_bar) return;
    // actions() returns a list by value, so removing actions does not disturb the loop.
    for (QAction* action : m_bar->actions()) {
        m_bar->removeAction(action);
        if (QMenu* menu = action->menu())
            menu->deleteLater();
        else if (action->parent() == m_bar)
            action->deleteLater();
    }
    CMenu* menu = m_frame.GetMenu();
    m_bar->setVisible(menu != nullptr);
    if (!menu) return;
    CWnd* frame = &m_frame;
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        const CMenu::Item& item = menu->Items()[i];
        const QString text = QString::fromStdString(item.text);
        if (!item.popup) {
            QAction* action = m_bar->addAction(text);
            const UINT id = item.id;
            QObject::connect(action, &QAction::triggered, action, [frame, id] { SendCommand(frame, id, 0); });
            continue;
        }
        QMenu* popup = m_bar->addMenu(text);
        const int index = int(i);
        // The position is kept instead of the submenu's pointer, so each opening looks the submenu
        // up in the frame's current menu.
        QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup, index] { FillPopup(popup, index); });
    }
}

void FrameMenuBar::FillPopup(QMenu* popup, int topIndex)
{
    popup->clear();
    CWnd* frame = &m_frame;
    CMenu* menu = frame->GetMenu();
    CMenu* sub = menu ? menu->GetSubMenu(topIndex) : nullptr;
    if (!sub) return;
    fw::CallWindowProc(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(WORD(topIndex), 0));
    // The update may have changed the menu bar itself.
    menu = fw::IsLiveWindow(frame) ? frame->GetMenu() : nullptr;
    // Looked up afresh, as the handler may have replaced the menu or ended the frame; with no
    // submenu at this position the pop-up stays empty.
    sub = menu ? menu->GetSubMenu(topIndex) : nullptr;
    if (sub) AddItems(popup, *sub, frame);
}

std::vector<QShortcut*> InstallAccelerators(CWnd& frame, HACCEL table, QWidget* window)
{
    std::vector<QShortcut*> shortcuts;
    if (!table) return shortcuts;
    CWnd* target = &frame;
    for (const ACCEL& entry : table->entries) {
        const QKeySequence keys = KeySequenceOf(entry);
        if (keys.isEmpty()) continue;
        // The window is the parent and owns the shortcut; the returned pointers are for reference
        // only.
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        const UINT id = entry.cmd;
        QObject::connect(shortcut, &QShortcut::activated, shortcut,
                         [target, id] { SendCommand(target, id, kAcceleratorNotification); });
        shortcuts.push_back(shortcut);
    }
    return shortcuts;
}

}  // namespace fw::ui
