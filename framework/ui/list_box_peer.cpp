// The list box's peer: a scroll area whose viewport shows the items CListBox paints (owner-drawn
// items through their parent's WM_DRAWITEM), with a vertical scroll bar over the top index.
#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "framework/controls.h"
#include "framework/list_box.h"
#include "framework/ui/qt_painter.h"
#include "framework/ui/qt_peer.h"

namespace fw::ui {
namespace {

// Keeps no item, selection or top index of its own: user input goes to the CListBox, and Refresh
// brings the scroll bar and the picture back in line with it.
class ListArea : public QAbstractScrollArea {
public:
    ListArea(CListBox* list, QWidget* parent) : QAbstractScrollArea(parent), m_list(list)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            // Without the m_syncing test, the changes Refresh makes to the bar would come back as
            // scrolling by the user.
            if (!m_syncing && Live()) m_list->ScrollByUser(value);
        });
    }

    // Shows the list's count and top index on the scroll bar, and its items again.
    void Refresh()
    {
        if (!Live()) return;
        m_syncing = true;
        QScrollBar* bar = verticalScrollBar();
        // A range of 0 to 0 makes the as-needed bar disappear. The range is set before the value,
        // because setValue clamps: index 5 would become 0 in a range still at 0.
        bar->setRange(0, m_list->NeedsScrollBar() ? m_list->MaxTopIndex() : 0);
        bar->setPageStep(m_list->PageSize());
        bar->setValue(m_list->GetTopIndex());
        m_syncing = false;
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(viewport());
        // Filled before the Live test, since the viewport does not fill its own background; a list
        // that is gone leaves plain white.
        painter.fillRect(viewport()->rect(), Qt::white);
        if (!Live()) return;
        QtPainter adapter(painter);
        CDC dc(&adapter);
        m_list->PaintItems(dc, Area(), hasFocus());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && Live())
            m_list->SelectByUser(m_list->ItemAt(int(event->position().y()), Area()));
    }
    void wheelEvent(QWheelEvent* event) override
    {
        if (!Live()) return;
        // A wheel notch is 120 units and moves three rows; turning away from the user is positive,
        // so +120 at top index 10 asks for 7.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0) m_list->ScrollByUser(m_list->GetTopIndex() - 3 * steps);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractScrollArea::focusInEvent(event);
        // PaintItems is told whether the area has the focus, so a change of focus needs a repaint.
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QAbstractScrollArea::focusOutEvent(event);
        viewport()->update();
    }
    // Qt has nothing to move here: CListBox places the rows when it paints, and Refresh requests
    // the repaint.
    void scrollContentsBy(int, int) override {}

private:
    // IsLiveWindow comes first, because m_list may no longer be read once the window is gone.
    bool Live() const { return fw::IsLiveWindow(m_list) && m_list->m_hWnd; }
    RECT Area() const { return RECT{0, 0, viewport()->width(), viewport()->height()}; }

    CListBox* m_list;
    bool m_syncing = false;
};

class ListBoxPeer : public QtWindowPeer {
public:
    ListBoxPeer(CWnd& wnd, QWidget* parent) : QtWindowPeer(wnd, new ListArea(dynamic_cast<CListBox*>(&wnd), parent)) {}

protected:
    ListArea* List() const { return static_cast<ListArea*>(Widget()); }
    void ApplyStyle() override
    {
        ListArea* list = List();
        // Without WS_TABSTOP the list still takes the focus by a click, but not by the Tab key.
        list->setFocusPolicy((Wnd().GetStyle() & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        list->setFrameShape((Wnd().GetStyle() & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
        list->setLineWidth(1);
        list->Refresh();
    }
    void ApplyGeometry() override
    {
        QtWindowPeer::ApplyGeometry();
        // The page size and the highest top index can depend on the height, so the bar is set
        // again after the new geometry is in place.
        List()->Refresh();
    }
    void ApplyContent() override { List()->Refresh(); }
};

}  // namespace

std::unique_ptr<QtWindowPeer> MakeListBoxPeer(CWnd& wnd, QWidget* parent)
{
    // A list box window that is not a CListBox (made outside the control table) is shown empty.
    if (!dynamic_cast<CListBox*>(&wnd)) return nullptr;
    return std::make_unique<ListBoxPeer>(wnd, parent);
}

}  // namespace fw::ui
