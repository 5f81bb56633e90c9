/*
 * Turns Qt widget events into Win32 style messages and change reports for the CWnd behind the
 * widget, which is looked up afresh through QtWindowPeer for every event. Paint, close and mouse
 * events go to the window procedure, the dialog keys to CDialog, and geometry and state changes to
 * UserChanges. Handlers run inside these calls and may destroy the window, so code that follows
 * one first checks that the peer or window is still there.
 */
#include "framework/ui/routed_widget.h"

#include <QApplication>
#include <QPainter>

#include "framework/dialog.h"
#include "framework/ui/qt_painter.h"
#include "framework/ui/qt_peer.h"
#include "framework/window.h"
#include "framework/window_backend.h"

namespace fw::ui {
namespace {

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

WPARAM MouseKeys(const QMouseEvent* event)
{
    // Qt's buttons() holds what is still down after the event, so releasing the left button with
    // Shift held gives MK_SHIFT alone, 0x0004.
    WPARAM keys = 0;
    if (event->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
    if (event->buttons() & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (event->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

UINT MouseMessage(const QMouseEvent* event, bool doubleClick)
{
    // A move has no button of its own, so it must be answered before the switch, whose default is
    // the left button.
    if (event->type() == QEvent::MouseMove) return WM_MOUSEMOVE;
    const bool down = event->type() != QEvent::MouseButtonRelease;
    switch (event->button()) {
    case Qt::RightButton:
        return doubleClick ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton:
        return doubleClick ? WM_MBUTTONDBLCLK : down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return doubleClick ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    }
}

}  // namespace

void RoutePaint(QWidget* widget)
{
    CWnd* wnd = QtWindowPeer::WindowOf(widget);
    QtWindowPeer* peer = QtWindowPeer::Of(wnd);
    if (!peer) return;
    QPainter painter(widget);
    QtPainter adapter(painter);
    peer->SetCurrentPainter(&adapter);
    fw::CallWindowProc(wnd, WM_PAINT, 0, 0);
    // The handler may have destroyed the peer, so the pointer is only compared until it is known
    // to be current. The adapter lives on this stack frame and must not stay set after it.
    if (QtWindowPeer::Of(wnd) == peer) peer->SetCurrentPainter(nullptr);
}

void RouteClose(QWidget* widget)
{
    if (CWnd* wnd = QtWindowPeer::WindowOf(widget)) fw::CallWindowProc(wnd, WM_CLOSE, 0, 0);
}

bool RouteKey(QWidget* widget, QKeyEvent* event)
{
    auto* dialog = dynamic_cast<CDialog*>(QtWindowPeer::WindowOf(widget));
    if (!dialog) return false;
    // Enter on the number pad carries KeypadModifier, which is dropped so that it counts as plain
    // Enter. With Shift, Ctrl or Alt the key is left to the widget.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    UINT key = 0;
    if (mods == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) key = VK_RETURN;
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Escape) key = VK_ESCAPE;
    if (!key) return false;
    CWnd* focus = nullptr;
    // The focus may be on an inner widget without a CWnd, so the search climbs to the nearest
    // ancestor that has one; focus stays null if none does.
    for (QWidget* w = QApplication::focusWidget(); w && !focus; w = w->parentWidget()) focus = QtWindowPeer::WindowOf(w);
    return dialog->HandleDialogKey(key, focus) != FALSE;
}

void RouteMouse(QWidget* widget, QMouseEvent* event, bool doubleClick)
{
    CWnd* wnd = QtWindowPeer::WindowOf(widget);
    if (!wnd) return;
    const QPoint p = event->position().toPoint();
    // Coordinates can be negative while a button is held outside the widget. Going through int16_t
    // keeps the sign in 16 bits: x = -5 is packed as 0xFFFB.
    fw::CallWindowProc(wnd, MouseMessage(event, doubleClick), MouseKeys(event),
                       MAKELPARAM(WORD(int16_t(p.x())), WORD(int16_t(p.y()))));
}

void RouteGeometry(QWidget* widget)
{
    CWnd* wnd = QtWindowPeer::WindowOf(widget);
    if (!wnd) return;
    QtWindowPeer* peer = QtWindowPeer::Of(wnd);
    if (peer && peer->IsTopLevel() && peer->KeepFramePosition()) return;  // moved back where asked
    if (peer && peer->IsTopLevel()) UserChanges::Moved(*wnd, widget->x(), widget->y());
    // Reporting the move may have ended the window, so it is checked again before its size is
    // reported.
    if (fw::IsLiveWindow(wnd)) UserChanges::Resized(*wnd, widget->width(), widget->height());
}

void RouteStateChange(QWidget* widget)
{
    if (CWnd* wnd = QtWindowPeer::WindowOf(widget))
        UserChanges::ShowStateChanged(*wnd, widget->isMinimized(), widget->isMaximized());
}

}  // namespace fw::ui
