// The window layer's tests: one QApplication on the offscreen platform for the whole run, a
// window session per test, and ways to wait for the event loop and to give input as the window
// system does (queued, taken when a loop or a message check runs).
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>

#include "framework/ui/session.h"

class CWnd;

namespace ui_testing {

class UiTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual fw::ui::Session::Options SessionOptions() const { return {}; }

    std::unique_ptr<fw::ui::Session> session;
};

// Runs the event loop (waiting, as an idle program does) for about `ms` milliseconds.
void RunLoopFor(int ms);
// Runs the event loop until the condition holds; false when it did not within the time.
bool RunLoopUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

QWidget* WidgetOf(const CWnd* wnd);
// The native window of a shown window, once the window system has it.
QWindow* ShownWindow(const CWnd* wnd);

// Queued input, as the window system gives it.
void QueueClick(const CWnd* control);
void QueueKey(QWindow* window, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier);
void QueueClose(QWindow* window);

}  // namespace ui_testing
