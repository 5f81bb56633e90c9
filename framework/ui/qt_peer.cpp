#include "framework/ui/qt_peer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "framework/controls.h"
#include "framework/ui/dialog_font.h"
#include "framework/ui/message_box_qt.h"
#include "framework/ui/qt_icon.h"
#include "framework/ui/window_reach.h"

namespace fw::ui {

void RegisterStandardPeers();

namespace {

QHash<const QWidget*, CWnd*>& Widgets()
{
    static auto& widgets = *new QHash<const QWidget*, CWnd*>;  // outlives every peer
    return widgets;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Window class names are compared without regard to case, as the platform does.
std::map<std::string, PeerFactory>& Factories()
{
    static std::map<std::string, PeerFactory> factories;
    return factories;
}

bool HasCaption(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION;
}

}  // namespace

QtWindowPeer::QtWindowPeer(CWnd& wnd, QWidget* widget)
    : m_wnd(wnd), m_widget(widget), m_context(std::make_unique<QObject>())
{
    if (widget) Widgets().insert(widget, &wnd);
}

QtWindowPeer::~QtWindowPeer()
{
    m_reach.reset();
    m_context.reset();
    if (m_widget) {
        Widgets().remove(m_widget.data());
        m_widget->hide();
        m_widget->deleteLater();
    }
}

QtWindowPeer* QtWindowPeer::Of(const CWnd* wnd)
{
    return wnd ? dynamic_cast<QtWindowPeer*>(wnd->Peer()) : nullptr;
}

CWnd* QtWindowPeer::WindowOf(const QWidget* widget)
{
    CWnd* wnd = Widgets().value(widget, nullptr);
    return fw::IsLiveWindow(wnd) ? wnd : nullptr;
}

void QtWindowPeer::ApplyAll()
{
    if (!m_widget) return;
    ApplyStyle();
    ApplyFont();
    ApplyText();
    ApplyEnabled();
    ApplyIcon();
    ApplyGeometry();
    m_widget->hide();  // shown when the window's state says so
    if (IsTopLevel() && HasCaption(m_wnd.GetStyle())) m_reach = WindowReach::Create(m_wnd);
}

void QtWindowPeer::Sync(WindowChange change)
{
    if (!m_widget) return;
    switch (change) {
    case WindowChange::Text:
        ApplyText();
        if (m_reach) {
            CString caption;
            m_wnd.GetWindowText(caption);
            m_reach->SetCaption(caption);
        }
        break;
    case WindowChange::Enabled:
        ApplyEnabled();
        break;
    case WindowChange::ShowState:
        ApplyShowState();
        break;
    case WindowChange::Geometry:
        ApplyGeometry();
        break;
    case WindowChange::Style:
        ApplyStyle();
        break;
    case WindowChange::Icon:
        ApplyIcon();
        break;
    case WindowChange::ZOrder:
        ApplyZOrder();
        break;
    case WindowChange::Focus:
        m_widget->setFocus(Qt::OtherFocusReason);
        break;
    case WindowChange::Font:
        ApplyFont();
        break;
    case WindowChange::Content:
        ApplyContent();
        break;
    case WindowChange::Menu:
        ApplyMenu();
        break;
    }
}

void QtWindowPeer::UpdateNow()
{
    if (!m_widget || !m_widget->isVisible()) return;
    // A screen shows a new picture about 60 times a second: a window painted more often than
    // that paints for nobody. Within a frame of the last paint, the change stays pending and is
    // painted by the next paint or when the loop (or a message check) next runs.
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    constexpr qint64 kFrameNs = 16'000'000;
    QWidget* window = m_widget->window();
    const QVariant last = window->property("fwLastPaintNs");
    const qint64 now = clock.nsecsElapsed();
    if (last.isValid() && now - last.toLongLong() < kFrameNs) {
        m_widget->update();
        return;
    }
    window->setProperty("fwLastPaintNs", now);
    m_widget->repaint();
}

void QtWindowPeer::ApplyText()
{
    if (!IsTopLevel()) return;
    CString text;
    m_wnd.GetWindowText(text);
    m_widget->setWindowTitle(QString::fromStdString(text));
}

Qt::WindowFlags QtWindowPeer::TopLevelFlags() const
{
    const DWORD style = m_wnd.GetStyle();
    Qt::WindowFlags flags = m_wnd.GetClassName() == kDialogClass ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint;
    flags |= HasCaption(style) ? Qt::WindowTitleHint : Qt::FramelessWindowHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    if (m_wnd.GetExStyle() & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

void QtWindowPeer::ApplyStyle()
{
    if (!IsTopLevel()) return;
    const Qt::WindowFlags flags = TopLevelFlags();
    if (m_widget->windowFlags() == flags) return;
    const bool visible = m_widget->isVisible();
    m_widget->setWindowFlags(flags);  // hides a visible window
    if (visible) m_widget->show();
}

void QtWindowPeer::ApplyEnabled()
{
    m_widget->setEnabled(m_wnd.IsWindowEnabled());
}

void QtWindowPeer::ApplyIcon()
{
    if (!IsTopLevel()) return;
    QIcon icon;
    for (HICON h : {m_wnd.GetIcon(TRUE), m_wnd.GetIcon(FALSE)})
        if (h)
            for (const IconImage& image : h->images) icon.addPixmap(QPixmap::fromImage(ToImage(image)));
    m_widget->setWindowIcon(icon);
}

void QtWindowPeer::ApplyGeometry()
{
    RECT r;
    m_wnd.GetWindowRect(&r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (!IsTopLevel()) {
        RECT parent{};
        if (CWnd* p = m_wnd.GetParent()) p->GetWindowRect(&parent);
        m_widget->setGeometry(r.left - parent.left, r.top - parent.top, width, height);
        return;
    }
    // The outer frame goes to the window's position. Qt knows the frame only once the window
    // manager has framed the window, and its replies come late, so the position is held for a
    // moment (KeepFramePosition).
    m_askedFramePos = QPoint(r.left, r.top);  // before the move, whose event comes at once
    m_askedAt.start();
    m_corrections = 0;
    m_widget->move(r.left, r.top);
    // A window manager that frames the window without moving it sends no move: look for the
    // frame a few times a second while the position is held.
    if (m_widget->frameGeometry() == m_widget->geometry()) WatchForFrame();
    if (m_wnd.GetStyle() & WS_THICKFRAME) {
        m_widget->setMinimumSize(0, 0);
        m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_widget->resize(width, height);
    } else {
        m_widget->setFixedSize(width, height);  // no sizing border: the user cannot resize it
    }
}

void QtWindowPeer::WatchForFrame()
{
    if (!m_frameWatch) {
        m_frameWatch = new QTimer(m_context.get());
        m_frameWatch->setInterval(kFrameWatchMs);
        QObject::connect(m_frameWatch, &QTimer::timeout, m_context.get(), [this] {
            KeepFramePosition();
            if (!m_askedFramePos) m_frameWatch->stop();
        });
    }
    m_frameWatch->start();
}

bool QtWindowPeer::KeepFramePosition()
{
    if (!m_askedFramePos || !m_widget) return false;
    if (m_askedAt.elapsed() > kHoldMs || m_corrections >= kMaxCorrections) {
        m_askedFramePos.reset();  // from here on, moves are the user's or the window manager's
        return false;
    }
    const QRect frame = m_widget->frameGeometry();
    if (frame == m_widget->geometry() || frame.topLeft() == *m_askedFramePos) return false;  // not framed yet, or there
    ++m_corrections;
    m_widget->move(*m_askedFramePos);
    return true;
}

void QtWindowPeer::ApplyShowState()
{
    const DWORD style = m_wnd.GetStyle();
    if (!(style & WS_VISIBLE)) {
        m_widget->hide();
        return;
    }
    if (!IsTopLevel()) {
        m_widget->show();
        return;
    }
    if (style & WS_MINIMIZE)
        m_widget->showMinimized();
    else if (style & WS_MAXIMIZE)
        m_widget->showMaximized();
    else if (m_widget->isMinimized() || m_widget->isMaximized())
        m_widget->showNormal();
    else
        m_widget->show();
}

void QtWindowPeer::ApplyZOrder()
{
    if (IsTopLevel()) {
        ApplyStyle();  // topmost or not
        // Screens that stack no windows (the offscreen platform) have nothing to raise.
        if (!QtMessagePresenter::ScreenAvailable()) return;
    }
    m_widget->raise();
}

void QtWindowPeer::ApplyFont()
{
    const FontSpec& font = m_wnd.GetFontSpec();
    if (font.faceName.empty()) return;
    const CWnd* parent = m_wnd.GetParent();
    const bool inherited = parent && !IsTopLevel() && parent->GetFontSpec().faceName == font.faceName &&
                           parent->GetFontSpec().pointSize == font.pointSize;
    if (!inherited) m_widget->setFont(DialogFont(font.faceName, font.pointSize));
}

void RegisterPeerClass(const std::string& className, PeerFactory factory, bool replace)
{
    if (replace)
        Factories()[Lower(className)] = std::move(factory);
    else
        Factories().try_emplace(Lower(className), std::move(factory));
}

std::unique_ptr<QtWindowPeer> CreateQtPeer(CWnd& wnd)
{
    static const bool standard = (RegisterStandardPeers(), true);
    (void)standard;
    QWidget* parentWidget = nullptr;
    if (QtWindowPeer* parent = QtWindowPeer::Of(wnd.GetParent())) {
        const bool child = (wnd.GetStyle() & WS_CHILD) != 0;
        parentWidget = child ? parent->ClientWidget() : (parent->Widget() ? parent->Widget()->window() : nullptr);
    }
    auto it = Factories().find(Lower(wnd.GetClassName()));
    if (it == Factories().end()) it = Factories().find("");
    std::unique_ptr<QtWindowPeer> peer = it->second(wnd, parentWidget);
    if (peer) peer->ApplyAll();
    return peer;
}

}  // namespace fw::ui
