// The peers of multiple-document frames: the main frame is a QMainWindow whose menu bar shows
// the frame's menu (its row kept, 20 pixels, even when the menu is empty) and whose central
// widget holds the client area, a QMdiArea; each child frame is a QMdiSubWindow in it, without
// a title bar or border unless the child's style asks for a caption.
#include <QCloseEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "framework/mdi.h"
#include "framework/ui/menu_bar.h"
#include "framework/ui/qt_peer.h"
#include "framework/ui/routed_widget.h"

namespace fw::ui {
namespace {

class MDIFramePeer : public QtWindowPeer {
public:
    MDIFramePeer(CWnd& wnd, QWidget* parent)
        : QtWindowPeer(wnd, new RoutedWidget<QMainWindow>(parent)), m_client(new QWidget), m_bar(new QMenuBar)
    {
        QMainWindow* main = Main();
        m_bar->setNativeMenuBar(false);
        m_bar->setFixedHeight(fw::kMenuBarHeight);
        main->setMenuBar(m_bar);
        main->setCentralWidget(m_client);
        m_menus = std::make_unique<FrameMenuBar>(wnd, m_bar);
        m_menus->Rebuild();
        if (auto* frame = dynamic_cast<CFrameWnd*>(&wnd)) InstallAccelerators(wnd, frame->m_hAccelTable, main);
    }

    QWidget* ClientWidget() const override { return m_client; }

protected:
    QMainWindow* Main() const { return static_cast<QMainWindow*>(Widget()); }
    void ApplyMenu() override { m_menus->Rebuild(); }

private:
    QWidget* m_client;
    QMenuBar* m_bar;
    std::unique_ptr<FrameMenuBar> m_menus;
};

class MDIClientPeer : public QtWindowPeer {
public:
    MDIClientPeer(CWnd& wnd, QWidget* parent) : QtWindowPeer(wnd, new QMdiArea(parent))
    {
        QMdiArea* area = Area();
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setBackground(QColor(128, 128, 128));
        CWnd* client = &wnd;
        // The user activated a child; none active (the program lost the focus) changes nothing.
        QObject::connect(area, &QMdiArea::subWindowActivated, Context(), [client](QMdiSubWindow* sub) {
            CWnd* child = sub ? QtWindowPeer::WindowOf(sub) : nullptr;
            auto* frame = fw::IsLiveWindow(client) ? dynamic_cast<CMDIFrameWnd*>(client->GetParent()) : nullptr;
            if (child && frame && frame->MDIGetActive() != child) frame->MDIActivate(child);
        });
    }

private:
    QMdiArea* Area() const { return static_cast<QMdiArea*>(Widget()); }
};

// A close request from the window system goes to the child frame, which decides.
class ChildSubWindow : public QMdiSubWindow {
protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        RouteClose(this);
    }
};

class MDIChildPeer : public QtWindowPeer {
public:
    MDIChildPeer(CWnd& wnd, QWidget* parent) : QtWindowPeer(wnd, new ChildSubWindow), m_inner(new QWidget)
    {
        QMdiSubWindow* sub = Sub();
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->setWidget(m_inner);
        if (auto* area = qobject_cast<QMdiArea*>(parent)) area->addSubWindow(sub);
        ApplyStyle();
    }

    QWidget* ClientWidget() const override { return m_inner; }

protected:
    QMdiSubWindow* Sub() const { return static_cast<QMdiSubWindow*>(Widget()); }
    void ApplyStyle() override
    {
        const bool caption = (Wnd().GetStyle() & WS_CAPTION) == WS_CAPTION;
        const Qt::WindowFlags flags = caption ? Qt::SubWindow : (Qt::SubWindow | Qt::FramelessWindowHint);
        if (Sub()->windowFlags() != flags) Sub()->setWindowFlags(flags);
    }
    void ApplyText() override
    {
        CString text;
        Wnd().GetWindowText(text);
        Sub()->setWindowTitle(QString::fromStdString(text));
    }
    // A child brought to the top is the active one.
    void ApplyZOrder() override
    {
        Sub()->raise();
        if (QMdiArea* area = Sub()->mdiArea(); area && Sub()->isVisible()) area->setActiveSubWindow(Sub());
    }

private:
    QWidget* m_inner;
};

template <class Peer>
PeerFactory Make()
{
    return [](CWnd& wnd, QWidget* parent) -> std::unique_ptr<QtWindowPeer> { return std::make_unique<Peer>(wnd, parent); };
}

}  // namespace

void RegisterFramePeers(bool replace)
{
    RegisterPeerClass(fw::kMDIFrameClass, Make<MDIFramePeer>(), replace);
    RegisterPeerClass(fw::kMDIClientClass, Make<MDIClientPeer>(), replace);
    RegisterPeerClass(fw::kMDIChildClass, Make<MDIChildPeer>(), replace);
}

}  // namespace fw::ui
