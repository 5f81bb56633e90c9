// Dialogs from templates as real widgets: controls, texts, pixel places from the font's
// dialog units, the caption's buttons, and Enter, Esc and close requests in the modal loop.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "framework/dialog.h"
#include "framework/message_map.h"
#include "framework/ui/dialog_font.h"
#include "tests/framework_ui/ui_test_support.h"

using namespace ui_testing;

namespace {

constexpr UINT kTemplateId = 8102;
constexpr int IDC_FRAMES = 16384;
constexpr int IDC_OPEN = 1000;
constexpr int IDC_NAME = 130;
constexpr int IDC_HIDDEN = 1007;
constexpr int IDC_ENCODE = 1002;

// Places and sizes are in dialog units, not pixels, so what appears on the screen depends on the
// font named here.
fw::DialogTemplate ExportTemplate()
{
    fw::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
    t.exStyle = WS_EX_APPWINDOW;
    t.cx = 161;
    t.cy = 84;
    t.caption = "Camrelay";
    t.fontName = "Times New Roman";
    t.pointSize = 10;
    // The order counts: the first control that can take the focus gets it, here the default
    // button. The last argument of "Close" takes WS_VISIBLE away, while that of "Encode" adds
    // WS_DISABLED.
    t.controls = {
        fw::DefPushButton("ABORT", IDOK, 58, 59, 45, 15),
        fw::RText("Frames:", IDC_STATIC, 13, 45, 48, 9),
        fw::LText("", IDC_FRAMES, 64, 45, 72, 9),
        fw::PushButton("Open", IDC_OPEN, 4, 59, 40, 15),
        fw::EditText(IDC_NAME, 64, 13, 72, 9, ES_READONLY),
        fw::PushButton("Close", IDC_HIDDEN, 110, 59, 40, 15, 0, WS_VISIBLE),
        fw::PushButton("Encode", IDC_ENCODE, 110, 2, 40, 15, WS_DISABLED),
    };
    return t;
}

class ExportDlg : public CDialog {
public:
    ExportDlg() : CDialog(kTemplateId) {}
    void OnOK() override
    {
        // Recorded first, since the base class then ends the dialog. OnCancel does the same.
        calls.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        calls.push_back("cancel");
        CDialog::OnCancel();
    }
    std::vector<std::string> calls;

protected:
    void OnOpen() { calls.push_back("open"); }
    void OnClose()
    {
        calls.push_back("close");
        // Leads on to OnCancel, so a close request leaves "close" and then "cancel" in the
        // records.
        Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ExportDlg, CDialog)
    ON_BN_CLICKED(IDC_OPEN, OnOpen)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

// Runs the steps one after the other from the dialog's modal loop, once it is on the screen.
void Script(ExportDlg& dlg, std::vector<std::function<void(QWindow*)>> steps)
{
    // Shared and on the heap, because the steps run from timers after this function has returned.
    // The dialog is held by reference and must outlive them.
    auto remaining = std::make_shared<std::vector<std::function<void(QWindow*)>>>(std::move(steps));
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [&dlg, remaining, weak = std::weak_ptr(tick)] {
        // The function holds itself just weakly, since a strong pointer would be a cycle that is
        // never freed. The pointer taken here is passed to the next timer, which keeps the
        // function alive until then.
        auto self = weak.lock();
        QWidget* widget = WidgetOf(&dlg);
        // There is no widget until DoModal has created the dialog, so the first ticks may find
        // nothing and simply try again.
        QWindow* window = widget ? widget->windowHandle() : nullptr;
        // At most one step per tick. Between two steps control goes back to the loop, where the
        // input that a step has queued can be delivered.
        if (window && window->isExposed() && !remaining->empty()) {
            auto step = remaining->front();
            remaining->erase(remaining->begin());
            step(window);
        }
        if (!remaining->empty()) QTimer::singleShot(10, [self] { (*self)(); });
    };
    // Just queues the first tick; it runs when the caller enters DoModal.
    QTimer::singleShot(0, [tick] { (*tick)(); });
}

class DialogWindowTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Registered after the common setup and before a test creates the dialog, which finds its
        // template by this id.
        fw::RegisterDialogTemplate(kTemplateId, kLangEnglish, ExportTemplate());
    }
};

// The base units measured here from the installed font, the template's face's stand-in.
SIZE ExpectedBaseUnits(const char* family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    const QFontMetrics m(font);
    // The average width of the 52 letters, rounded: a width of 338 gives 338 / 26 = 13 and (13 +
    // 1) / 2 = 7, for an exact 6.5.
    const int width = m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return SIZE{(width / 26 + 1) / 2, m.height()};
}

QRect Expected(int x, int y, int cx, int cy, SIZE b)
{
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height. With a base of 6 x 16, the place 58, 59 becomes 87, 118. MulDiv rounds, so a width
    // of 45 becomes 68 and not 67.
    return QRect(MulDiv(x, b.cx, 4), MulDiv(y, b.cy, 8), MulDiv(cx, b.cx, 4), MulDiv(cy, b.cy, 8));
}

}  // namespace

TEST_F(DialogWindowTest, MissingFacesMapToInstalledFontsOfCloseMetrics)
{
    // The expected names hold on a machine that has the Liberation and DejaVu fonts installed.
    EXPECT_EQ(fw::ui::ResolveFontFamily("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(fw::ui::ResolveFontFamily("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(fw::ui::ResolveFontFamily("MS Shell Dlg"), "Liberation Sans");
    EXPECT_EQ(fw::ui::ResolveFontFamily("DejaVu Sans Mono"), "DejaVu Sans Mono");  // installed: itself
    EXPECT_EQ(fw::ui::ResolveFontFamily("No Such Face"), "Liberation Sans");
    // Points are 72 to the inch: 10 * 96 / 72 is 13.3 and gives 13, and 8 * 96 / 72 is 10.7 and
    // gives 11.
    EXPECT_EQ(fw::ui::DialogFont("Times New Roman", 10).pixelSize(), 13);  // 10 points at 96 dpi
    EXPECT_EQ(fw::ui::DialogFont("MS Sans Serif", 8).pixelSize(), 11);
}

TEST_F(DialogWindowTest, TheTemplateShowsItsControlsWithIdsTextsAndPixelPlaces)
{
    ExportDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    dlg.ShowWindow(SW_SHOW);
    ASSERT_NE(ShownWindow(&dlg), nullptr);

    // Measured with the face and pixel size that the template's 10 point Times New Roman resolves
    // to, so the test does not depend on fixed pixel numbers.
    const SIZE base = ExpectedBaseUnits("Liberation Serif", 13);
    EXPECT_EQ(dlg.GetBaseUnits().cx, base.cx);
    EXPECT_EQ(dlg.GetBaseUnits().cy, base.cy);

    QWidget* window = WidgetOf(&dlg);
    EXPECT_EQ(window->windowTitle(), "Camrelay");
    // The template's size is that of the area inside the window frame, which is what a QWidget
    // reports as its size.
    EXPECT_EQ(window->size(), Expected(0, 0, 161, 84, base).size());
    EXPECT_EQ(window->minimumSize(), window->maximumSize());  // no sizing border
    EXPECT_TRUE(window->windowFlags() & Qt::WindowTitleHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);  // no system menu, no close box
    EXPECT_EQ(window->font().family(), "Liberation Serif");

    auto* abort = qobject_cast<QPushButton*>(WidgetOf(dlg.GetDlgItem(IDOK)));
    ASSERT_NE(abort, nullptr);
    EXPECT_EQ(abort->text(), "ABORT");
    EXPECT_TRUE(abort->isDefault());
    EXPECT_EQ(abort->geometry(), Expected(58, 59, 45, 15, base));
    EXPECT_TRUE(abort->hasFocus());  // the first tab stop

    // Labels share the id IDC_STATIC, which makes it a poor key for a lookup, so the children are
    // searched instead.
    QLabel* frames = nullptr;
    for (CWnd* child : dlg.GetChildren())
        if (child->GetDlgCtrlID() == IDC_STATIC) frames = qobject_cast<QLabel*>(WidgetOf(child));
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->text(), "Frames:");
    EXPECT_TRUE(frames->alignment() & Qt::AlignRight);
    EXPECT_EQ(frames->geometry(), Expected(13, 45, 48, 9, base));

    auto* value = qobject_cast<QLabel*>(WidgetOf(dlg.GetDlgItem(IDC_FRAMES)));
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->text().isEmpty());
    EXPECT_TRUE(value->alignment() & Qt::AlignLeft);

    auto* name = qobject_cast<QLineEdit*>(WidgetOf(dlg.GetDlgItem(IDC_NAME)));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_TRUE(name->hasFrame());
    // Hidden and disabled controls still have widgets, so they can be looked up and changed later.
    EXPECT_FALSE(WidgetOf(dlg.GetDlgItem(IDC_HIDDEN))->isVisible());
    EXPECT_FALSE(WidgetOf(dlg.GetDlgItem(IDC_ENCODE))->isEnabled());
    EXPECT_TRUE(WidgetOf(dlg.GetDlgItem(IDC_OPEN))->isVisible());

    // State set through the window shows on the screen.
    dlg.SetDlgItemText(IDC_FRAMES, "12");
    dlg.GetDlgItem(IDC_ENCODE)->EnableWindow(TRUE);
    dlg.SetWindowText("Camrelay 2");
    // Read through the pointers taken before the change: the same widgets are updated, not
    // replaced by new ones.
    EXPECT_EQ(value->text(), "12");
    EXPECT_TRUE(WidgetOf(dlg.GetDlgItem(IDC_ENCODE))->isEnabled());
    EXPECT_EQ(window->windowTitle(), "Camrelay 2");
    dlg.DestroyWindow();
}

TEST_F(DialogWindowTest, EnterPressesTheDefaultButtonInTheModalLoop)
{
    ExportDlg dlg;
    // Nothing moves the focus first, so it is on ABORT, which is also the default button and
    // carries IDOK.
    Script(dlg, {[](QWindow* w) { QueueKey(w, Qt::Key_Return); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"ok"}));
    // The window is gone when DoModal returns, while the dialog object and its records remain.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogWindowTest, EnterPressesTheFocusedButtonAndEscapeCancels)
{
    ExportDlg dlg;
    // With the focus on Open, Enter presses that button and not the default one, so "open" is
    // recorded and no "ok". The dialog stays up, and the last step can send Esc.
    Script(dlg, {[&](QWindow*) { dlg.GetDlgItem(IDC_OPEN)->SetFocus(); },
                 [](QWindow* w) { QueueKey(w, Qt::Key_Return); },
                 [](QWindow* w) { QueueKey(w, Qt::Key_Escape); }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"open", "cancel"}));
}

TEST_F(DialogWindowTest, AClickAndAWindowSystemCloseRequestReachTheHandlers)
{
    ExportDlg dlg;
    // Input and close request are queued like those of the window system, so they pass through the
    // widgets and do not call the handlers directly.
    Script(dlg, {[&](QWindow*) { QueueClick(dlg.GetDlgItem(IDC_OPEN)); },
                 [&](QWindow* w) { QueueClose(w); }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);  // the default handling of WM_CLOSE cancels
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"open", "close", "cancel"}));
}

namespace {

constexpr UINT kIconTemplateId = 8105;
constexpr UINT kIconId = 8128;
constexpr int IDC_ICON = 500;
constexpr int IDC_TYPED = 501;

// 32 x 32: a red square on blue, transparent corner; 16 x 16: all green.
std::vector<fw::IconImage> TestIcon()
{
    std::vector<std::string> big(32, std::string(32, 'C'));
    // Replaces 16 characters from column 8 in rows 8 to 23. The square therefore covers 8 to 23
    // both ways, and the point 16, 16 sampled below lies inside it.
    for (int y = 8; y < 24; ++y) big[size_t(y)].replace(8, 16, std::string(16, '9'));
    big[0][0] = '.';
    // Each image is its edge length followed by that many rows of the same length.
    return {{32, big}, {16, std::vector<std::string>(16, std::string(16, 'A'))}};
}

class PaintDlg : public CDialog {
public:
    PaintDlg() : CDialog(kIconTemplateId) {}
    int changes = 0;

protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        // The fill ends at column 10 and the icon begins at column 40, so the pixels sampled in
        // the test belong to one drawing each.
        dc.FillSolidRect(CRect(0, 0, 10, 10), RGB(255, 0, 0));
        dc.DrawIcon(40, 0, fw::LoadIconResource(kIconId));
    }
    void OnTyped() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintDlg, CDialog)
    ON_WM_PAINT()
    ON_EN_CHANGE(IDC_TYPED, OnTyped)
END_MESSAGE_MAP()

}  // namespace

TEST_F(DialogWindowTest, PaintsIconsAndTypingReachTheWindow)
{
    // Registered before the dialog is created, because the icon control and OnPaint both find the
    // icon by this id.
    ASSERT_TRUE(fw::RegisterIcon(kIconId, TestIcon()));
    fw::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.cx = 160;
    t.cy = 80;
    t.caption = "Paint test";
    t.fontName = "MS Shell Dlg";
    t.pointSize = 8;
    t.controls = {fw::Icon(kIconId, IDC_ICON, 11, 40, 20, 20), fw::EditText(IDC_TYPED, 60, 40, 80, 14)};
    fw::RegisterDialogTemplate(kIconTemplateId, kLangEnglish, t);
    PaintDlg dlg;
    ASSERT_TRUE(dlg.Create(kIconTemplateId));
    HICON icon = fw::LoadIconResource(kIconId);
    dlg.SetIcon(icon, TRUE);
    dlg.SetIcon(icon, FALSE);
    dlg.ShowWindow(SW_SHOW);
    QWindow* window = ShownWindow(&dlg);
    ASSERT_NE(window, nullptr);

    // The handler's drawing, through the device context.
    const QImage shot = WidgetOf(&dlg)->grab().toImage();
    // Inside the 10 x 10 fill, away from its edges.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(40 + 16, 16), QColor(255, 0, 0));  // the icon's red square
    EXPECT_EQ(shot.pixelColor(40 + 2, 2), QColor(0, 0, 255));    // its blue ground

    // The window's icon has both images; the icon control takes the icon's size.
    const QIcon windowIcon = WidgetOf(&dlg)->windowIcon();
    // One icon resource was set as big and as small, and both of its images arrive in the widget's
    // icon.
    EXPECT_EQ(windowIcon.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16)}));
    auto* label = qobject_cast<QLabel*>(WidgetOf(dlg.GetDlgItem(IDC_ICON)));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->size(), QSize(32, 32));
    EXPECT_EQ(label->pixmap().toImage().pixelColor(16, 16), QColor(255, 0, 0));
    // The '.' in the first row stays transparent in the control and is not filled with a colour.
    EXPECT_EQ(label->pixmap().toImage().pixelColor(0, 0).alpha(), 0);

    // Typing: the edit box's text is the window's, and its parent hears EN_CHANGE.
    window->requestActivate();
    // Keys go to the control with the focus, so this has to come before they are queued.
    dlg.GetDlgItem(IDC_TYPED)->SetFocus();
    QueueKey(window, Qt::Key_A, "a");
    QueueKey(window, Qt::Key_B, "b");
    // The keys are just queued so far. The loop has to run until both letters have reached the
    // window's own text.
    ASSERT_TRUE(RunLoopUntil([&] {
        CString text;
        dlg.GetDlgItemText(IDC_TYPED, text);
        return text == "ab";
    }));
    // One notification for each of the two keys.
    EXPECT_EQ(dlg.changes, 2);
    dlg.DestroyWindow();
}

TEST_F(DialogWindowTest, PlacingAFrameMovesItRaisesItAndMakesItTopmost)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, "Frame", "    Quorin Tamblex", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, 515,
                               340, nullptr, 0));
    frame.ShowWindow(SW_SHOWNORMAL);
    ASSERT_NE(ShownWindow(&frame), nullptr);
    QWidget* widget = WidgetOf(&frame);
    // The four leading spaces belong to the title and are not trimmed.
    EXPECT_EQ(widget->windowTitle(), "    Quorin Tamblex");
    // WS_SYSMENU alone brings the close button. The styles for the minimise and maximise boxes
    // were not given, so their hints are missing.
    EXPECT_TRUE(widget->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(widget->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(widget->windowFlags() & Qt::WindowMaximizeButtonHint);

    frame.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(widget->pos(), QPoint(100, 100));
    EXPECT_EQ(widget->size(), QSize(515, 340));
    // Both zero pairs are ignored here, so neither place nor size may change.
    frame.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Qt hides a widget when its window flags change, so it has to be shown again, and at its old
    // place, as the next checks require.
    EXPECT_TRUE(widget->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(widget->isVisible());  // changing the flags keeps it shown
    EXPECT_EQ(widget->pos(), QPoint(100, 100));

    frame.ShowWindow(SW_MINIMIZE);
    // The window's own state and the widget's must agree, so both are asked.
    EXPECT_TRUE(frame.IsIconic());
    EXPECT_TRUE(widget->isMinimized());
    frame.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(widget->isMinimized());
    frame.ShowWindow(SW_HIDE);
    EXPECT_FALSE(widget->isVisible());
}
