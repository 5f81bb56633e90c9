// The realized window of a CWnd: a Qt widget that shows the window's state and reports the
// user's input back to it as messages. Window classes map to peer kinds through a table that
// later parts extend (frames, list boxes, ...).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/window.h"
#include "framework/window_backend.h"

namespace fw::ui {

class WindowReach;

class QtWindowPeer : public WindowPeer {
public:
    // Takes the widget; it is hidden and deleted (later, safely) when the peer goes.
    QtWindowPeer(CWnd& wnd, QWidget* widget);
    ~QtWindowPeer() override;

    void Sync(WindowChange change) override;
    void UpdateNow() override;
    Painter* CurrentPainter() override { return m_painter; }

    // Shows the whole state once, after construction (all but visibility).
    void ApplyAll();

    CWnd& Wnd() const { return m_wnd; }
    QWidget* Widget() const { return m_widget.data(); }
    // Where this window's children go (a frame's client area, say).
    virtual QWidget* ClientWidget() const { return Widget(); }
    bool IsTopLevel() const { return (m_wnd.GetStyle() & WS_CHILD) == 0; }

    // Set while a paint of this window is being handled.
    void SetCurrentPainter(Painter* painter) { m_painter = painter; }

    static QtWindowPeer* Of(const CWnd* wnd);
    // The window a widget realizes, or null.
    static CWnd* WindowOf(const QWidget* widget);

    // A top-level window moved shortly after the program moved it: when the window manager put
    // it elsewhere (a move asked before the frame was known places the window inside its frame;
    // a late reply to an earlier move), it is moved again so its outer frame is where the program
    // asked, as the platform places it. True when it moved the window, so this move is not news.
    bool KeepFramePosition();

    // Receiver for signal connections and parent of timers; they end with the peer.
    QObject* Context() const { return m_context.get(); }

protected:
    virtual void ApplyText();
    virtual void ApplyStyle();
    virtual void ApplyIcon();
    virtual void ApplyGeometry();
    virtual void ApplyShowState();
    // A control's own state (items, position) and a frame's menu bar.
    virtual void ApplyContent() {}
    virtual void ApplyMenu() {}
    // Brought to the top (an MDI child: made the active one).
    virtual void ApplyZOrder();

private:
    void ApplyEnabled();
    void ApplyFont();
    Qt::WindowFlags TopLevelFlags() const;
    // Checks the frame's place a few times a second while the program's position is held.
    void WatchForFrame();

    CWnd& m_wnd;
    QPointer<QWidget> m_widget;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<WindowReach> m_reach;
    Painter* m_painter = nullptr;
    // Where the program last put the outer frame, held for a moment while the window manager's
    // replies to earlier moves may still arrive.
    std::optional<QPoint> m_askedFramePos;
    QElapsedTimer m_askedAt;
    int m_corrections = 0;
    QPointer<QTimer> m_frameWatch;
    static constexpr qint64 kHoldMs = 1500;  // replies to the program's moves come within this
    static constexpr int kMaxCorrections = 3;
    static constexpr int kFrameWatchMs = 50;
};

// Makes the peer for a window of a class, given the widget its widget goes into (null for a
// top-level window without an owner).
using PeerFactory = std::function<std::unique_ptr<QtWindowPeer>(CWnd& wnd, QWidget* parentWidget)>;
// An existing entry is replaced unless `replace` is false.
void RegisterPeerClass(const std::string& className, PeerFactory factory, bool replace = true);
// The peer for a window that has just been created, of its class or a plain window.
std::unique_ptr<QtWindowPeer> CreateQtPeer(CWnd& wnd);

}  // namespace fw::ui
