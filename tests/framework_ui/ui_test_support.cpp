/*
 * Keeps one QApplication alive for the whole test run and gives each test a session and a message
 * queue of its own. The waiting helpers run nested Qt event loops on the calling thread, so
 * windows stay responsive while a test waits. The input helpers only put events into the window
 * system's queue; nothing reaches a widget until a loop or a message check takes them. A test
 * therefore shows its window, queues input, then runs a loop or a check and looks at the outcome.
 */
#include "tests/framework_ui/ui_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <qpa/qwindowsysteminterface.h>

#include "framework/message_queue.h"
#include "framework/ui/qt_peer.h"

namespace ui_testing {
namespace {

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Set before QApplication is made, because the platform is chosen then. The final 0 leaves
        // a value already in the environment alone.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Static because QApplication keeps a reference to argc and uses argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "framework_ui_test";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

// Registered while globals are initialised, before the tests run. Googletest takes ownership of
// the environment, so it is not deleted here.
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void UiTest::SetUp()
{
    fw::ResetMessageQueue();
    session = std::make_unique<fw::ui::Session>(SessionOptions());
}

void UiTest::TearDown()
{
    // The session ends before the remaining events are handled, so work queued by its end is still
    // carried out within this test.
    session.reset();
    // Objects given to deleteLater() need this explicit call, as processEvents() outside a running
    // loop does not delete them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    fw::ResetMessageQueue();
}

void RunLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RunLoopUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before any waiting, so one that already holds returns true without
    // running the loop. Otherwise it is tested after each slice of about 5 ms, and the wait can
    // overrun the limit by one slice.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        RunLoopFor(5);
    }
    return true;
}

QWidget* WidgetOf(const CWnd* wnd)
{
    fw::ui::QtWindowPeer* peer = fw::ui::QtWindowPeer::Of(wnd);
    return peer ? peer->Widget() : nullptr;
}

QWindow* ShownWindow(const CWnd* wnd)
{
    QWidget* widget = WidgetOf(wnd);
    if (!widget) return nullptr;
    // A control has no native window of its own here, so its top-level window is used. If that has
    // no handle yet, the wait runs its full 2 seconds and null is returned.
    QWindow* window = widget->window()->windowHandle();
    RunLoopUntil([&] { return window && window->isExposed(); }, 2000);
    return window;
}

void QueueClick(const CWnd* control)
{
    // The control must have a widget in a window that already has a native handle; neither pointer
    // is checked.
    QWidget* widget = WidgetOf(control);
    QWindow* window = widget->window()->windowHandle();
    // The event goes to the native window, so the point is relative to the top-level widget, and
    // Qt finds the control under it.
    const QPointF local = widget->mapTo(widget->window(), widget->rect().center());
    const QPointF global = widget->mapToGlobal(widget->rect().center());
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    // The buttons given are those held after the event: left for the press, none for the release.
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

void QueueKey(QWindow* window, int key, const QString& text, Qt::KeyboardModifiers mods)
{
    // One call queues two events, a press and a release, so two keys count as four where held keys
    // are counted.
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, QEvent::KeyPress, key,
                                                                                         mods, text);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, QEvent::KeyRelease,
                                                                                         key, mods, text);
}

void QueueClose(QWindow* window)
{
    // Queues a request to close, which the window may refuse when it is handled.
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window);
}

}  // namespace ui_testing
