// The window backend over Qt Widgets: realizes windows as widgets, runs the application's loop
// (with its idle turns) and the modal loops of dialogs, takes posted messages from the queue,
// and times WM_TIMER.
#pragma once

#include <QObject>
#include <QPointer>
#include <map>
#include <memory>

#include "framework/window_backend.h"

class QEventLoop;
class QTimer;

namespace fw::ui {

class QtBackend : public QObject, public WindowBackend {
public:
    QtBackend();
    ~QtBackend() override;

    std::unique_ptr<WindowPeer> CreatePeer(CWnd& wnd) override;
    SIZE DialogBaseUnits(const std::string& faceName, int pointSize) override;
    void RunModalLoop(CWnd& wnd) override;
    void EndModalLoop(CWnd& wnd) override;
    void RunAppLoop(CWinApp& app) override;
    void MessagesPosted() override;
    void QuitPosted() override;
    bool StartTimer(CWnd& wnd, UINT_PTR id, UINT elapseMs) override;
    void StopTimer(CWnd& wnd, UINT_PTR id) override;

protected:
    bool event(QEvent* event) override;

private:
    struct ModalLoop;
    void TakePostedMessages();
    // The event loop is about to wait: held keys, held posted messages, the idle turn.
    void AboutToBlock();
    void RunIdle();

    std::map<const CWnd*, ModalLoop*> m_modalLoops;
    QEventLoop* m_appLoop = nullptr;
    CWinApp* m_app = nullptr;
    bool m_wakePending = false;
    bool m_heldDuringCheck = false;
    bool m_inIdle = false;
    unsigned long m_idleMark = ~0ul;
    LONG m_idleCount = 0;
    bool m_idleWanted = true;
    std::map<std::pair<const CWnd*, UINT_PTR>, QPointer<QTimer>> m_timers;
};

}  // namespace fw::ui
