/*
 * Drives the framework's loops on top of Qt's. Posted messages reach their handlers through one
 * custom event at a time, sent by MessagesPosted and handled in event(). Just before the
 * dispatcher waits, AboutToBlock releases held keys, asks again for messages held back during an
 * input check, and gives the application an idle turn. Modal loops live on the stack and are
 * registered in m_modalLoops, so that EndModalLoop and QuitPosted can make them return.
 */
#include "framework/ui/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "framework/exception.h"
#include "framework/message_queue.h"
#include "framework/ui/dialog_font.h"
#include "framework/ui/input_gate.h"
#include "framework/ui/qt_peer.h"
#include "framework/win_app.h"

namespace fw::ui {
namespace {

const QEvent::Type kTakePostedMessages = QEvent::Type(QEvent::registerEventType());

// An exception from OnIdle goes to the application's handler and counts as no more idle work, so
// it does not leave through Qt's event loop.
BOOL IdleTurn(CWinApp& app, LONG count)
{
    const MSG none{};
    try {
        return app.OnIdle(count);
    } catch (CException* e) {
        app.ProcessWndProcException(e, &none);
        if (e) e->Delete();
    } catch (...) {
        CException plain;
        app.ProcessWndProcException(&plain, &none);
    }
    return FALSE;
}

// A modal window keeps the input of the program's other windows away from them.
void MakeApplicationModal(QWidget* widget)
{
    if (!widget || widget->windowModality() == Qt::ApplicationModal) return;
    const bool visible = widget->isVisible();
    if (visible) widget->hide();  // modality applies from the next show
    widget->setWindowModality(Qt::ApplicationModal);
    if (visible) widget->show();
}

}  // namespace

struct QtBackend::ModalLoop {
    QEventLoop loop;
    bool ended = false;
};

QtBackend::QtBackend()
{
    // The dispatcher must exist by now, so the application object has to be created before the
    // backend.
    connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { AboutToBlock(); });
}

QtBackend::~QtBackend()
{
    for (auto& [key, timer] : m_timers) delete timer.data();
}

std::unique_ptr<WindowPeer> QtBackend::CreatePeer(CWnd& wnd)
{
    return CreateQtPeer(wnd);
}

SIZE QtBackend::DialogBaseUnits(const std::string& faceName, int pointSize)
{
    return ui::DialogBaseUnits(DialogFont(faceName, pointSize));
}

void QtBackend::RunModalLoop(CWnd& wnd)
{
    ModalLoop modal;
    m_modalLoops[&wnd] = &modal;
    if (QtWindowPeer* peer = QtWindowPeer::Of(&wnd)) MakeApplicationModal(peer->Widget());
    {
        ModalLoopScope scope;
        while (!modal.ended && !fw::QuitRequested()) modal.loop.exec(QEventLoop::DialogExec);
    }
    m_modalLoops.erase(&wnd);
}

void QtBackend::EndModalLoop(CWnd& wnd)
{
    auto it = m_modalLoops.find(&wnd);
    if (it == m_modalLoops.end()) return;
    // The flag is set as well as the exit: exit() has no effect on a loop that is not running yet,
    // and RunModalLoop tests the flag before each exec().
    it->second->ended = true;
    it->second->loop.exit();
}

void QtBackend::QuitPosted()
{
    for (auto& [wnd, modal] : m_modalLoops) modal->loop.exit();
    if (m_appLoop) m_appLoop->exit();
}

void QtBackend::RunAppLoop(CWinApp& app)
{
    QEventLoop loop;
    m_app = &app;
    m_appLoop = &loop;
    m_idleMark = ~0ul;  // the first wait is an idle moment
    while (!fw::QuitRequested()) loop.exec();
    m_appLoop = nullptr;
    m_app = nullptr;
}

void QtBackend::MessagesPosted()
{
    if (m_wakePending) return;
    m_wakePending = true;
    QCoreApplication::postEvent(this, new QEvent(kTakePostedMessages));
}

bool QtBackend::event(QEvent* event)
{
    if (event->type() != kTakePostedMessages) return QObject::event(event);
    // Cleared before dispatching, so a message posted by a handler can ask for a new event.
    m_wakePending = false;
    TakePostedMessages();
    return true;
}

void QtBackend::TakePostedMessages()
{
    if (InputGate* gate = InputGate::Instance(); gate && gate->InCheck()) {
        m_heldDuringCheck = true;  // long work takes no posted messages
        return;
    }
    fw::DispatchPostedMessages();
    if (fw::PostedMessageCount() > 0 && !fw::QuitRequested()) MessagesPosted();
}

void QtBackend::AboutToBlock()
{
    InputGate* gate = InputGate::Instance();
    if (gate && gate->InCheck()) return;
    if (gate) gate->ReleaseHeldKeys();
    if (m_heldDuringCheck || fw::PostedMessageCount() > 0) {
        m_heldDuringCheck = false;
        if (fw::PostedMessageCount() > 0 && !fw::QuitRequested()) MessagesPosted();
    }
    RunIdle();
}

void QtBackend::RunIdle()
{
    if (!m_app || !m_appLoop || m_inIdle || ModalLoopScope::Depth() > 0 || fw::QuitRequested()) return;
    // Messages handled since the last idle turn start the count afresh: with the mark at 7 and 9
    // handled, OnIdle gets 0 again.
    if (fw::MessagesHandled() != m_idleMark) {
        m_idleCount = 0;
        m_idleWanted = true;
    }
    if (!m_idleWanted) return;
    // A loop run inside OnIdle can block too and come back here; the flag keeps idle turns from
    // nesting.
    m_inIdle = true;
    const bool more = IdleTurn(*m_app, m_idleCount++) != FALSE;
    m_inIdle = false;
    m_idleWanted = more;
    // Taken after the turn, so messages handled by OnIdle itself do not count as new activity.
    m_idleMark = fw::MessagesHandled();
    if (more) QTimer::singleShot(0, this, [] {});  // wakes the loop for the next turn
}

bool QtBackend::StartTimer(CWnd& wnd, UINT_PTR id, UINT elapseMs)
{
    QPointer<QTimer>& timer = m_timers[{&wnd, id}];
    // A second start with the same id keeps the timer and only changes its interval; the pointer
    // is also null once the timer's context has deleted it.
    if (!timer) {
        QtWindowPeer* peer = QtWindowPeer::Of(&wnd);
        timer = new QTimer(peer ? peer->Context() : static_cast<QObject*>(this));
        CWnd* target = &wnd;
        connect(timer, &QTimer::timeout, timer, [target, id] {
            if (fw::IsLiveWindow(target) && target->m_hWnd) fw::CallWindowProc(target, WM_TIMER, id, 0);
        });
    }
    timer->start(int(elapseMs));
    return true;
}

void QtBackend::StopTimer(CWnd& wnd, UINT_PTR id)
{
    auto it = m_timers.find({&wnd, id});
    if (it == m_timers.end()) return;
    delete it->second.data();
    m_timers.erase(it);
}

}  // namespace fw::ui
