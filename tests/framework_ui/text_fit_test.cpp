// Texts that fit: a path cut in its middle, a long word given places to break, a static that
// cuts its text and shows the whole as its tooltip, and DrawText's end ellipsis.
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "framework/dc.h"
#include "framework/dialog.h"
#include "framework/dialog_template.h"
#include "framework/ui/qt_painter.h"
#include "framework/ui/text_fit.h"
#include "tests/framework_ui/ui_test_support.h"

using namespace ui_testing;

namespace {

const QChar kEllipsis(0x2026);
// Draws nothing but permits a line break where it stands.
const QChar kZeroWidthSpace(0x200B);

class TextFitTest : public UiTest {
protected:
    // One fixed font for the widths in these tests, which are in pixels.
    QFontMetrics metrics{QFont("DejaVu Sans", 10)};
};

}  // namespace

TEST_F(TextFitTest, APathIsCutInItsMiddleKeepingItsStartAndLastComponent)
{
    const QString longFolder = "/srv/recordings/station-07/2026-12-18/north-entrance";
    const QString longLast = "/srv/" + QString(80, 'n');
    // Each row gives a text, the room for it, and how the result must begin and end; the middle is
    // left open because it depends on the font.
    struct Case {
        QString text;
        int width;
        QString start, end;  // what the result begins and ends with
    } cases[] = {
        {"/srv/rec", 400, "/srv/rec", "/srv/rec"},                // fits: as it is
        {longFolder, 200, "/srv/", kEllipsis + QString("/north-entrance")},
        {longLast, 120, "/sr", "nnn"},                            // not even the last part fits
        {QString(80, 'x'), 100, "xx", "xx"},                      // no folder at all
    };
    for (const Case& c : cases) {
        const QString shown = fw::ui::ElidedPath(c.text, metrics, c.width);
        SCOPED_TRACE(c.text.toStdString() + " -> " + shown.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width);
        EXPECT_TRUE(shown.startsWith(c.start));
        EXPECT_TRUE(shown.endsWith(c.end));
        // The ellipsis must appear exactly when something was cut: "/srv/rec" fits in 400 pixels
        // and comes back unchanged, without one.
        EXPECT_EQ(shown.contains(kEllipsis), shown != c.text);
    }
}

TEST_F(TextFitTest, OnlyWordsWiderThanTheRoomGetBreaksAndNeverInsideACharacter)
{
    // "e" followed by a combining acute accent is one character: no break may part them.
    const QString accented = QString("e") + QChar(0x0301);
    QString longWord;
    // Every tenth character is the accented pair, which makes 60 visible characters out of 66 code
    // units.
    for (int i = 0; i < 60; ++i) longWord += i % 10 == 0 ? accented : QString("f");
    const QString text = "Access to /srv/" + longWord + "/cam01.avi was denied.";
    const QString broken = fw::ui::BreakableLongWords(text, metrics, 200);
    EXPECT_EQ(QString(broken).remove(kZeroWidthSpace), text);
    // "/srv/" has 5 characters, the folder 60 and "/cam01.avi" 10. These 75 have 74 gaps, and each
    // gap gets one break; an accent counts together with its letter.
    EXPECT_EQ(broken.count(kZeroWidthSpace), 5 + 60 + 10 - 1) << "between the characters of the one long word";
    EXPECT_FALSE(broken.contains(QString("e") + kZeroWidthSpace + QChar(0x0301)));
    // The words around the long one fit in 200 pixels, so they must stay free of breaks.
    EXPECT_TRUE(broken.startsWith("Access to "));
    EXPECT_TRUE(broken.endsWith(" was denied."));
    EXPECT_EQ(fw::ui::BreakableLongWords("short words only", metrics, 200), "short words only");
}

TEST_F(TextFitTest, AStaticWithAnEllipsisStyleCutsItsTextAndShowsTheWholeAsItsTooltip)
{
    constexpr UINT kTemplate = 4711;
    constexpr int kPath = 1001, kEnd = 1002, kPlain = 1003;
    fw::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 160;
    t.cy = 60;
    t.caption = "Fit";
    t.fontName = "MS Shell Dlg";
    t.pointSize = 8;
    // SS_NOPREFIX keeps the "&" of a path such as "R&D" as a plain character instead of a mnemonic
    // mark.
    t.controls = {fw::LText("", kPath, 10, 10, 80, 9, SS_PATHELLIPSIS | SS_NOPREFIX),
                  fw::LText("", kEnd, 10, 22, 80, 9, SS_ENDELLIPSIS), fw::LText("", kPlain, 10, 34, 80, 9)};
    fw::RegisterDialogTemplate(kTemplate, kLangEnglish, t);
    CDialog dlg(kTemplate);
    ASSERT_TRUE(dlg.Create(kTemplate));
    dlg.ShowWindow(SW_SHOW);
    ASSERT_NE(ShownWindow(&dlg), nullptr);
    // Finds the Qt label behind a control, to compare what is shown with what the window itself
    // stores.
    const auto label = [&](int id) { return qobject_cast<QLabel*>(WidgetOf(dlg.GetDlgItem(id))); };

    const std::string path = "/srv/recordings/station-07/2026-12-18/R&D/north-entrance";
    dlg.SetDlgItemText(kPath, path.c_str());
    dlg.SetDlgItemText(kEnd, "a caption far too long for its field of eighty dialog units");
    // Lets the loop handle what the new texts have queued before the labels are read.
    RunLoopFor(20);
    const QString shownPath = label(kPath)->text();
    EXPECT_TRUE(shownPath.endsWith(kEllipsis + QString("/north-entrance"))) << shownPath.toStdString();
    // Measured with the label's own font and inner width, not with the fixture's metrics.
    EXPECT_LE(label(kPath)->fontMetrics().horizontalAdvance(shownPath), label(kPath)->contentsRect().width());
    EXPECT_EQ(label(kPath)->toolTip().toStdString(), path);
    EXPECT_TRUE(label(kEnd)->text().endsWith(kEllipsis));
    EXPECT_FALSE(label(kEnd)->wordWrap());
    CString text;
    dlg.GetDlgItemText(kPath, text);
    EXPECT_EQ(text, path) << "the window keeps the whole text";

    // A short text after a long one: the old tooltip has to go, and the "&" must show as it is.
    dlg.SetDlgItemText(kPath, "/srv/a&b");
    RunLoopFor(20);
    EXPECT_EQ(label(kPath)->text(), "/srv/a&b");
    EXPECT_EQ(label(kPath)->toolTip(), "") << "a text that fits has no tooltip";
    EXPECT_TRUE(label(kPlain)->wordWrap()) << "a static without the style wraps as before";
    dlg.DestroyWindow();
}

TEST_F(TextFitTest, DrawTextWithTheEndEllipsisDrawsTheCutText)
{
    const RECT box{0, 0, 120, 16};
    const std::string name = "recording-of-the-north-entrance-camera.avi";
    // Paints on a fresh white image the size of `box`, so that two results can be compared pixel
    // by pixel.
    const auto draw = [&](const std::string& text, UINT format) {
        QImage image(120, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        fw::ui::QtPainter(painter).DrawText(text, box, format, {RGB(0, 0, 0), RGB(255, 255, 255), TRANSPARENT});
        return image;
    };
    // One pixel is enough, since this painter is used only for the metrics of its default font;
    // `draw` sets no font either.
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter probePainter(&probe);
    const QString cut = probePainter.fontMetrics().elidedText(QString::fromStdString(name), Qt::ElideRight, 120);
    probePainter.end();
    // Makes sure the name really is too wide for 120 pixels; otherwise the comparisons below would
    // prove nothing.
    ASSERT_TRUE(cut.endsWith(kEllipsis));
    const UINT line = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    // Drawing the whole name with the flag must equal drawing the text already cut by Qt without
    // it. The next check shows that the flag makes a difference.
    EXPECT_EQ(draw(name, line | DT_END_ELLIPSIS), draw(cut.toStdString(), line));
    EXPECT_NE(draw(name, line | DT_END_ELLIPSIS), draw(name, line));
}
