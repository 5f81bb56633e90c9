// A widget that reports what happens to it to its window as messages: paints (WM_PAINT, with a
// device context), close requests (WM_CLOSE; the window decides), the dialog keys, mouse input
// in its client area (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...), and moves, sizes and minimising by the
// window system.
#pragma once

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWidget>

#include "platform/win32/types.h"

class CWnd;

namespace fw::ui {

// What the widget's events do, apart from the widget's type.
void RoutePaint(QWidget* widget);
void RouteClose(QWidget* widget);
// True when the key was the window's (a dialog's Enter or Esc).
bool RouteKey(QWidget* widget, QKeyEvent* event);
void RouteMouse(QWidget* widget, QMouseEvent* event, bool doubleClick);
void RouteGeometry(QWidget* widget);
void RouteStateChange(QWidget* widget);

template <class Base>
class RoutedWidget : public Base {
public:
    explicit RoutedWidget(QWidget* parent = nullptr) : Base(parent) { this->setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override { RoutePaint(this); }
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();  // the window's WM_CLOSE handling decides what closes
        RouteClose(this);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!RouteKey(this, event)) QWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override { RouteMouse(this, event, false); }
    void mouseReleaseEvent(QMouseEvent* event) override { RouteMouse(this, event, false); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { RouteMouse(this, event, true); }
    void mouseMoveEvent(QMouseEvent* event) override { RouteMouse(this, event, false); }
    void resizeEvent(QResizeEvent* event) override
    {
        Base::resizeEvent(event);
        RouteGeometry(this);
    }
    void moveEvent(QMoveEvent* event) override
    {
        Base::moveEvent(event);
        RouteGeometry(this);
    }
    void changeEvent(QEvent* event) override
    {
        Base::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange) RouteStateChange(this);
    }
};

}  // namespace fw::ui
