// The message check of long work, and the keyboard that waits while it runs.
//
// Long work on the user-interface thread (the sealing pass) calls win32::CheckOneMessage()
// every 4096 bytes. The check runs one bounded pass of the Qt event loop that handles what is
// waiting: mouse input in client areas, paints, the window system's requests about frames (a
// click on the close box arrives as a close request) and timers, plus messages that other
// processes send, as the platform's message check delivers them. Keyboard input is not taken:
// key presses and releases that arrive during a check are held, in order, and delivered once an
// event loop runs again outside a check (the work has ended, or a box or dialog opened by it
// runs its own loop). Messages posted to the queue also wait for that loop.
//
// One pass handles everything waiting at that moment, where the platform's check took a single
// message; the work still pauses only at its checks. A check makes its pass whenever input waits
// in the window system's queue, and otherwise at most once a millisecond, which keeps the checks'
// cost out of the work (a pass costs about as much as the pass's own work on 300 bytes).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <chrono>
#include <memory>
#include <vector>

class QEvent;
class QKeyEvent;

namespace fw::ui {

class InputGate : public QObject {
public:
    InputGate();
    ~InputGate() override;

    static InputGate* Instance();

    // One message check: a pass of the event loop with the keyboard held. True when input,
    // a paint, a close request or a timer was handled.
    bool Check();
    // True while a check's pass runs (and no modal loop has been opened inside it).
    bool InCheck() const { return m_checkDepth > 0; }
    // Delivers held key events, unless a check is running.
    void ReleaseHeldKeys();
    size_t HeldKeyCount() const { return m_held.size(); }

    // A modal loop opened inside a check takes the keyboard: the check is suspended meanwhile.
    int SuspendChecks();
    void ResumeChecks(int depth);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    struct HeldKey {
        QPointer<QWindow> window;    // from the window system: delivered again through it
        QPointer<QObject> receiver;  // sent straight to an object: posted to it again
        std::unique_ptr<QKeyEvent> event;
    };
    bool Hold(QObject* receiver, QKeyEvent* key);

    static constexpr std::chrono::milliseconds kQuietInterval{1};

    int m_checkDepth = 0;
    int m_handled = 0;
    std::chrono::steady_clock::time_point m_lastPass{};
    std::vector<HeldKey> m_held;
};

// Opens a modal loop (a dialog, a message box, a file dialog): the keyboard works inside it
// even when it was opened from long work, and the application's idle turn waits.
class ModalLoopScope {
public:
    ModalLoopScope();
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;

    static int Depth();

private:
    int m_savedCheckDepth = 0;
};

}  // namespace fw::ui
