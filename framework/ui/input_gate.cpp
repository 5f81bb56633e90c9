#include "framework/ui/input_gate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

namespace fw::ui {
namespace {

InputGate* g_gate = nullptr;
int g_modalDepth = 0;

bool IsKey(QEvent::Type t)
{
    return t == QEvent::KeyPress || t == QEvent::KeyRelease;
}

// What counts as a handled message for the check's answer.
bool IsCheckedKind(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::Close:
    case QEvent::Timer:
        return true;
    default:
        return false;
    }
}

}  // namespace

InputGate::InputGate()
{
    g_gate = this;
    QCoreApplication::instance()->installEventFilter(this);
}

InputGate::~InputGate()
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    if (g_gate == this) g_gate = nullptr;
}

InputGate* InputGate::Instance()
{
    return g_gate;
}

bool InputGate::Check()
{
    // Input waiting in the window system's queue is always taken; for the rest (paints, timers,
    // descriptors, the window system's own connection) one pass a millisecond is as prompt as
    // a user can tell, and keeps the checks' cost out of the work.
    const auto now = std::chrono::steady_clock::now();
    if (QWindowSystemInterface::windowSystemEventsQueued() == 0 && now - m_lastPass < kQuietInterval) return false;
    m_lastPass = now;
    ++m_checkDepth;
    const int before = m_handled;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --m_checkDepth;
    return m_handled != before;
}

bool InputGate::eventFilter(QObject* receiver, QEvent* event)
{
    if (m_checkDepth == 0) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // Claimed, so no shortcut fires now; the key press that follows is held.
        event->accept();
        return true;
    }
    if (IsKey(type)) return Hold(receiver, static_cast<QKeyEvent*>(event));
    // Counted once, where it enters: at the window, or at the timer's object.
    if (IsCheckedKind(type) && (receiver->isWindowType() || type == QEvent::Timer)) ++m_handled;
    return false;
}

bool InputGate::Hold(QObject* receiver, QKeyEvent* key)
{
    HeldKey held;
    if (auto* window = qobject_cast<QWindow*>(receiver))
        held.window = window;
    else
        held.receiver = receiver;
    held.event.reset(static_cast<QKeyEvent*>(key->clone()));
    m_held.push_back(std::move(held));
    return true;
}

void InputGate::ReleaseHeldKeys()
{
    if (m_checkDepth > 0 || m_held.empty()) return;
    std::vector<HeldKey> held;
    held.swap(m_held);
    for (HeldKey& h : held) {
        const QKeyEvent& k = *h.event;
        if (h.window) {
            // Through the window system again, so shortcuts and focus apply as for a new key.
            QWindowSystemInterface::handleExtendedKeyEvent(
                h.window, k.timestamp(), k.type(), k.key(), k.modifiers(), k.nativeScanCode(), k.nativeVirtualKey(),
                k.nativeModifiers(), k.text(), k.isAutoRepeat(), ushort(k.count()));
        } else if (h.receiver) {
            QCoreApplication::postEvent(h.receiver, h.event.release());
        }
    }
}

int InputGate::SuspendChecks()
{
    return std::exchange(m_checkDepth, 0);
}

void InputGate::ResumeChecks(int depth)
{
    m_checkDepth = depth;
}

ModalLoopScope::ModalLoopScope()
{
    ++g_modalDepth;
    if (g_gate) {
        m_savedCheckDepth = g_gate->SuspendChecks();
        g_gate->ReleaseHeldKeys();
    }
}

ModalLoopScope::~ModalLoopScope()
{
    --g_modalDepth;
    if (g_gate) g_gate->ResumeChecks(m_savedCheckDepth);
}

int ModalLoopScope::Depth()
{
    return g_modalDepth;
}

}  // namespace fw::ui
