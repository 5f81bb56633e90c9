// UpdateWindow on a screen: a change is painted at once, but not more often than a screen shows
// pictures; a change left pending is painted when the loop runs, so the last position shows.
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/progress_ctrl.h"
#include "tests/framework_ui/ui_test_support.h"

using namespace ui_testing;

namespace {

constexpr UINT kTemplateId = 8131;
constexpr int IDC_BAR = 1001;

class PaintCounter : public QObject {
public:
    int paints = 0;
    int lastPaintedValue = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            lastPaintedValue = static_cast<QProgressBar*>(watched)->value();
        }
        return false;
    }
};

class UpdateWindowTest : public UiTest {};

}  // namespace

TEST_F(UpdateWindowTest, AProgressBarIsPaintedAtOnceAtMostOncePerFrameAndEndsAtItsLastPosition)
{
    fw::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 160;
    t.cy = 40;
    t.caption = "bar";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.controls = {fw::Control("", IDC_BAR, fw::kProgressClass, PBS_SMOOTH, 10, 10, 116, 8)};
    fw::RegisterDialogTemplate(kTemplateId, kLangEnglish, t);
    CDialog dlg(kTemplateId);
    ASSERT_TRUE(dlg.Create(kTemplateId));
    dlg.ShowWindow(SW_SHOW);
    ASSERT_NE(ShownWindow(&dlg), nullptr);
    CWnd* bar = dlg.GetDlgItem(IDC_BAR);
    bar->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    RunLoopFor(50);
    PaintCounter counter;
    WidgetOf(bar)->installEventFilter(&counter);

    RunLoopFor(20);  // a frame since the last paint
    bar->SendMessage(PBM_SETPOS, 10);
    EXPECT_EQ(counter.paints, 0) << "a new position alone waits for UpdateWindow or the loop";
    bar->UpdateWindow();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(counter.lastPaintedValue, 10);

    QElapsedTimer clock;
    clock.start();
    for (int pos = 11; pos <= 100; ++pos) {  // far faster than a screen shows
        bar->SendMessage(PBM_SETPOS, WPARAM(pos));
        bar->UpdateWindow();
    }
    const qint64 frames = clock.elapsed() / 16;
    EXPECT_LE(counter.paints, 2 + frames) << "over " << clock.elapsed() << " ms";
    RunLoopFor(50);
    EXPECT_EQ(counter.lastPaintedValue, 100);
    dlg.DestroyWindow();
}
