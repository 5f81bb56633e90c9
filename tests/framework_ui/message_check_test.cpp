// The message check of long work: clicks, close requests and timers are handled at the checks;
// keys, shortcuts and posted messages wait until an event loop runs again.
#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <thread>

#include "framework/dialog.h"
#include "framework/message_map.h"
#include "framework/ui/input_gate.h"
#include "platform/win32/message_check.h"
#include "tests/framework_ui/ui_test_support.h"

using namespace ui_testing;

namespace {

constexpr UINT kTemplateId = 8101;
constexpr int IDC_ABORT = 1006;
constexpr int IDC_NAME = 130;
constexpr UINT WM_LATER = WM_USER + 5;

class JobDlg : public CDialog {
public:
    JobDlg() : CDialog(kTemplateId) {}
    std::vector<std::string> calls;
    std::function<void()> whileAborting;

protected:
    void OnAbort()
    {
        calls.push_back("abort");
        if (whileAborting) whileAborting();
    }
    void OnClose() { calls.push_back("close"); }  // refuses: the work is still running
    void OnTimer(UINT_PTR id) { calls.push_back("timer " + std::to_string(id)); }
    LRESULT OnLater(WPARAM, LPARAM)
    {
        calls.push_back("later");
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(JobDlg, CDialog)
    ON_BN_CLICKED(IDC_ABORT, OnAbort)
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_LATER, OnLater)
END_MESSAGE_MAP()

class MessageCheckTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        fw::DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
        t.cx = 200;
        t.cy = 100;
        t.caption = "Job";
        t.fontName = "MS Sans Serif";
        t.pointSize = 8;
        t.controls = {fw::EditText(IDC_NAME, 10, 10, 100, 14), fw::PushButton("Abort", IDC_ABORT, 10, 40, 60, 18)};
        fw::RegisterDialogTemplate(kTemplateId, kLangEnglish, t);
        ASSERT_TRUE(dlg.Create(kTemplateId));
        dlg.ShowWindow(SW_SHOW);
        window = ShownWindow(&dlg);
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        ASSERT_TRUE(RunLoopUntil([&] { return QGuiApplication::focusWindow() == window; }));
        dlg.GetDlgItem(IDC_NAME)->SetFocus();
        // A click on Abort would take the focus from the edit box, where the keys are seen.
        WidgetOf(dlg.GetDlgItem(IDC_ABORT))->setFocusPolicy(Qt::NoFocus);
        RunLoopFor(20);
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        UiTest::TearDown();
    }

    // Long work: checks with no event loop between them.
    void Work(int checks)
    {
        for (int i = 0; i < checks; ++i) {
            win32::CheckOneMessage();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    CString NameText() const
    {
        CString text;
        dlg.GetDlgItemText(IDC_NAME, text);
        return text;
    }

    JobDlg dlg;
    QWindow* window = nullptr;
};

}  // namespace

TEST_F(MessageCheckTest, AClickIsHandledButAKeyWaitsUntilTheWorkEnds)
{
    QueueKey(window, Qt::Key_X, "x");
    QueueClick(dlg.GetDlgItem(IDC_ABORT));
    QueueKey(window, Qt::Key_Y, "y");
    EXPECT_TRUE(win32::CheckOneMessage());  // the click
    Work(3);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"abort"}));
    EXPECT_EQ(NameText(), "");
    EXPECT_EQ(qobject_cast<QLineEdit*>(WidgetOf(dlg.GetDlgItem(IDC_NAME)))->text(), "");
    EXPECT_EQ(fw::ui::InputGate::Instance()->HeldKeyCount(), 4u);  // two presses, two releases

    // The work has ended: the loop runs and the keys arrive, in order.
    ASSERT_TRUE(RunLoopUntil([&] { return NameText() == "xy"; }));
    EXPECT_EQ(fw::ui::InputGate::Instance()->HeldKeyCount(), 0u);
}

TEST_F(MessageCheckTest, AShortcutDoesNotFireDuringTheWorkButAfterIt)
{
    int fired = 0;
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), WidgetOf(&dlg));
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++fired; });
    QueueKey(window, Qt::Key_N, {}, Qt::ControlModifier);
    Work(3);
    EXPECT_EQ(fired, 0);
    ASSERT_TRUE(RunLoopUntil([&] { return fired == 1; }));
    EXPECT_EQ(NameText(), "");  // a shortcut, not typing
}

TEST_F(MessageCheckTest, CloseRequestsAndTimersAreHandledPostedMessagesWait)
{
    dlg.PostMessage(WM_LATER);
    QueueClose(window);
    ASSERT_EQ(dlg.SetTimer(7, 1), 7u);
    Work(10);
    dlg.KillTimer(7);
    ASSERT_GE(dlg.calls.size(), 2u);
    EXPECT_EQ(dlg.calls[0], "close");
    EXPECT_EQ(dlg.calls[1], "timer 7");
    EXPECT_EQ(std::count(dlg.calls.begin(), dlg.calls.end(), "later"), 0);

    ASSERT_TRUE(RunLoopUntil([&] { return dlg.calls.back() == "later"; }));
}

TEST_F(MessageCheckTest, ALoopOpenedFromTheWorkTakesTheKeyboard)
{
    // A handler run by a check opens a modal loop (as a box does): the keys held so far, and
    // its own, reach their windows inside it.
    CString typedInside;
    dlg.whileAborting = [&] {
        fw::ui::ModalLoopScope modal;
        EXPECT_FALSE(fw::ui::InputGate::Instance()->InCheck());
        RunLoopUntil([&] { return NameText() == "z"; }, 2000);
        typedInside = NameText();
    };
    QueueKey(window, Qt::Key_Z, "z");
    QueueClick(dlg.GetDlgItem(IDC_ABORT));
    Work(2);
    EXPECT_EQ(typedInside, "z");
    EXPECT_TRUE(fw::ui::InputGate::Instance()->HeldKeyCount() == 0);
}
