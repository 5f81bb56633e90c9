// Message boxes: one line on standard error where no screen can show them; real boxes with the
// icon, buttons and answers of their type on a screen; and messages from other processes
// served while a box is shown.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <future>

#include "framework/dialog.h"
#include "framework/exception.h"
#include "framework/message_map.h"
#include "framework/ui/message_box_qt.h"
#include "platform/win32/window_transport.h"
#include "tests/framework_ui/ui_test_support.h"

using namespace ui_testing;

namespace {

// Keeps the session's default options, under which the presenter writes a box as text when no
// screen is available.
class OffscreenBoxTest : public UiTest {};

// Asks for real boxes although the test run uses the offscreen platform. Without this mode
// ShowMessageBox would answer at once and AnswerNextBox would find no box to press.
class ScreenBoxTest : public UiTest {
protected:
    fw::ui::Session::Options SessionOptions() const override
    {
        fw::ui::Session::Options o;
        o.boxes = fw::ui::QtMessagePresenter::Mode::Screen;
        return o;
    }
};

// Once a box is up: checks it with `inspect`, then presses `press`.
void AnswerNextBox(std::function<void(QMessageBox*)> inspect, QMessageBox::StandardButton press)
{
    // The function has to name itself to run again, so it lives in a shared pointer and captures
    // itself only weakly; a strong capture would be a cycle that is never freed. Between two ticks
    // the pending timer's lambda holds the strong reference that keeps it alive.
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [inspect, press, weak = std::weak_ptr(tick)] {
        auto self = weak.lock();
        // There is no modal widget until ShowMessageBox has opened its box, so the first ticks may
        // find nothing and try again every 10 ms.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(10, [self] { (*self)(); });
            return;
        }
        // Runs inside the box's own loop while the box still exists, so a caller has to copy out
        // whatever it wants to compare later.
        inspect(box);
        // The click ends the box and lets ShowMessageBox return. `press` must be one of the box's
        // buttons, because otherwise nothing is clicked and the box stays open.
        if (QAbstractButton* b = box->button(press)) b->click();
    };
    // Call this before ShowMessageBox, which blocks: the timer only fires once an event loop runs,
    // and that is the loop of the box itself.
    QTimer::singleShot(0, [tick] { (*tick)(); });
}

}  // namespace

TEST_F(OffscreenBoxTest, ABoxIsOneLineOnStandardErrorAnsweredWithItsDefault)
{
    EXPECT_FALSE(fw::ui::QtMessagePresenter::ScreenAvailable());
    testing::internal::CaptureStderr();
    const int ok = fw::ShowMessageBox("Camrelay", "Internal application error.", MB_OK | MB_ICONSTOP);
    // The line break in the text becomes a space, which keeps each box on one line. MB_YESNO names
    // no default button, so the first one counts and the answer is IDYES.
    const int yes = fw::ShowMessageBox("Camrelay", "Go on?\nSure?", MB_YESNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Camrelay] Internal application error.\n[Camrelay] Go on? Sure?\n");
    EXPECT_EQ(ok, IDOK);
    EXPECT_EQ(yes, IDYES);
}

TEST_F(ScreenBoxTest, ABoxHasTheCaptionIconButtonsAndAnswerOfItsType)
{
    struct Case {
        UINT type;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        // Differs from the default button in several rows, to show that the answer comes from the
        // click. With MB_YESNO | MB_DEFBUTTON2 the default is No, yet pressing Yes must give
        // IDYES.
        QMessageBox::StandardButton press;
        int answer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONSTOP, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, IDOK},
        {MB_OK, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Ok, QMessageBox::Cancel, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No, QMessageBox::Yes, IDYES},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, QMessageBox::Information,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No, IDNO},
        {MB_RETRYCANCEL, QMessageBox::NoIcon, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry,
         QMessageBox::Retry, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, QMessageBox::NoIcon,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Ignore, QMessageBox::Abort,
         IDABORT},
    };
    for (const Case& c : cases) {
        // Set by the callback, so that a case whose checks never ran fails instead of passing
        // unnoticed.
        bool inspected = false;
        AnswerNextBox(
            [&](QMessageBox* box) {
                inspected = true;
                // The leading spaces of caption and text must reach the box untrimmed.
                EXPECT_EQ(box->windowTitle(), "    Quorin Tamblex");
                EXPECT_EQ(box->text(), "        Incorrect Password!");
                EXPECT_EQ(box->icon(), c.icon);
                EXPECT_EQ(box->standardButtons(), c.buttons);
                EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton));
            },
            c.press);
        EXPECT_EQ(fw::ShowMessageBox("    Quorin Tamblex", "        Incorrect Password!", c.type), c.answer)
            << std::hex << c.type;
        EXPECT_TRUE(inspected);
    }
}

namespace {

constexpr UINT kDialogId = 8104;
constexpr UINT WM_FAILS = WM_USER + 1;
constexpr UINT WM_OTHER = WM_USER + 2;

// Written on the window's thread and read by the second client's thread, hence atomic.
std::atomic<bool> g_boxShown{false};

class ServiceDlg : public CDialog {
public:
    ServiceDlg() : CDialog(kDialogId) {}
    std::vector<std::string> calls;

protected:
    LRESULT OnFails(WPARAM, LPARAM)
    {
        // Recorded before the throw, since nothing after it in this handler runs.
        calls.push_back("fails");
        throw new CException;  // reported in a box, whose loop serves the next message
    }
    LRESULT OnOther(WPARAM w, LPARAM)
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The entry carries the text of the box that is up, which proves that this handler ran
        // nested in the error box's loop and not after it.
        calls.push_back(box ? "other inside the box: " + box->text().toStdString() : "other");
        // The click is queued so that this handler returns its result before the box closes. The
        // button is the timer's context object, so the click is dropped if the button is gone by
        // then.
        if (box) QTimer::singleShot(0, box->button(QMessageBox::Ok), &QAbstractButton::click);
        // A result computed from the argument shows the client that its own message was answered:
        // 21 gives 42.
        return LRESULT(w) * 2;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ServiceDlg, CDialog)
    ON_MESSAGE(WM_FAILS, OnFails)
    ON_MESSAGE(WM_OTHER, OnOther)
END_MESSAGE_MAP()

}  // namespace

TEST_F(ScreenBoxTest, AMessageArrivingWhileAnErrorBoxIsShownIsServedInsideIt)
{
    fw::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t.cx = 100;
    t.cy = 50;
    t.caption = "Camrelay box test";
    t.controls = {fw::DefPushButton("ABORT", IDOK, 20, 20, 45, 15)};
    fw::RegisterDialogTemplate(kDialogId, kLangEnglish, t);
    ServiceDlg dlg;
    ASSERT_TRUE(dlg.Create(kDialogId));
    dlg.ShowWindow(SW_SHOW);
    // Looked up on the window's thread before the clients start, so both send to a window known to
    // exist.
    const auto address = win32::FindWindowByCaption("Camrelay box test");
    ASSERT_TRUE(address);

    // Watches for the box from the window's thread and lets the second client go on.
    g_boxShown = false;
    // Polls every 5 ms with the same weak self-capture as AnswerNextBox, and stops once it has
    // seen a box.
    auto watch = std::make_shared<std::function<void()>>();
    *watch = [weak = std::weak_ptr(watch)] {
        auto self = weak.lock();
        if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            g_boxShown = true;
        else
            QTimer::singleShot(5, [self] { (*self)(); });
    };
    QTimer::singleShot(0, [watch] { (*watch)(); });

    // This send stays unanswered for as long as the error box is open. The -1 tells a failed send
    // from the handler's result of 0.
    auto first = std::async(std::launch::async, [&] {
        LRESULT r = -1;
        const bool ok = win32::SendWindowMessage(*address, {WM_FAILS, 0, 0}, &r, 20000);
        return ok ? r : LRESULT(-1);
    });
    // Waits for the flag, so WM_OTHER is sent only when the box is already up and its loop has to
    // serve it.
    auto second = std::async(std::launch::async, [&] {
        while (!g_boxShown) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        LRESULT r = -1;
        const bool ok = win32::SendWindowMessage(*address, {WM_OTHER, 21, 0}, &r, 20000);
        return ok ? r : LRESULT(-1);
    });
    // This thread must keep its loop running, because both clients wait for it to serve the
    // window. The first client can finish only after OnOther has had the box clicked away, so by
    // then the second has its answer too.
    ASSERT_TRUE(RunLoopUntil(
        [&] { return first.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    EXPECT_EQ(second.get(), 42);  // answered inside the box's loop
    EXPECT_EQ(first.get(), 0);    // the failed handler's result, after the box
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"fails", "other inside the box: Internal application error."}));
    dlg.DestroyWindow();
}

TEST_F(ScreenBoxTest, ABoxOfAShortMessageIsWideEnoughForItsCaption)
{
    const QString caption = "Quorin Tamblex";
    int width = 0, needed = 0;
    AnswerNextBox(
        [&](QMessageBox* box) {
            QFont title = box->font();
            title.setBold(true);
            // The title is measured in bold, with the presenter's own allowance for what else the
            // caption bar holds. The message is a single "x", so the text alone would not make the
            // box this wide.
            needed = QFontMetrics(title).horizontalAdvance(caption) + fw::ui::kCaptionExtrasPixels;
            width = box->width();
        },
        QMessageBox::Ok);
    fw::ShowMessageBox(caption.toStdString(), "x", MB_OK);
    EXPECT_GE(width, needed);
}

// A path with a long folder name wraps inside the box instead of running past its edge.
TEST_F(ScreenBoxTest, ALongWordIsWrappedInsideTheBox)
{
    // One word without spaces, so plain word wrapping has no place to break it.
    const std::string folder(255, 'f');
    const std::string text = "Access to /srv/recordings/" + folder + "/cam01.avi was denied.";
    QString shown;
    int textWidth = 0, labelWidth = 0, boxWidth = 0, screenWidth = 0;
    AnswerNextBox(
        [&](QMessageBox* box) {
            // The name Qt gives the text label inside a QMessageBox.
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            // A failure here leaves only this callback; AnswerNextBox still presses Ok, so the
            // test does not hang.
            ASSERT_TRUE(label);
            shown = label->text();
            labelWidth = label->contentsRect().width();
            // Lays the text out again in the label's own rectangle. A word that could not be
            // broken would come out wider than the label.
            textWidth = label->fontMetrics().boundingRect(label->contentsRect(), Qt::TextWordWrap, shown).width();
            boxWidth = box->frameGeometry().width();
            screenWidth = box->screen()->availableGeometry().width();
        },
        QMessageBox::Ok);
    fw::ShowMessageBox("Quorin Tamblex", text, MB_OK | MB_ICONSTOP);
    EXPECT_LE(textWidth, labelWidth);
    EXPECT_LE(boxWidth, screenWidth);
    // The box may add zero-width spaces as places to break; with them removed, the text must be
    // exactly the one passed in.
    EXPECT_EQ(shown.remove(QChar(0x200B)).toStdString(), text);
}
