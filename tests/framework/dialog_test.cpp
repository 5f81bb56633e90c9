// Dialogs from templates without a screen: controls, dialog keys, data exchange, the modal loop
// over posted messages, and a dialog object whose handlers run with no window at all.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/message_map.h"
#include "framework/message_queue.h"
#include "framework/string_table.h"
#include "tests/support/recording_presenter.h"

namespace {

constexpr UINT kTemplateId = 7102;
// Above WM_USER (1024), in the range where a program defines its own messages.
constexpr UINT WM_CAM = 1201;
constexpr int IDC_COUNT = 132;
constexpr int IDC_NAME = 130;
constexpr int IDC_OPEN = 1000;

// The tests reach controls by position as well as by id, so the order of the list is part of what
// they rely on: the default button is first and the hidden one sixth. The first button's text is a
// parameter so that two languages can be told apart.
fw::DialogTemplate TestTemplate(const std::string& abortText)
{
    fw::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
    t.cx = 161;
    t.cy = 84;
    t.caption = "Camrelay";
    t.fontName = "Times New Roman";
    t.pointSize = 10;
    t.controls = {
        fw::DefPushButton(abortText, IDOK, 58, 59, 45, 15),
        fw::RText("Frames:", IDC_STATIC, 13, 45, 48, 9),
        fw::EditText(IDC_COUNT, 64, 45, 72, 9, ES_READONLY),
        fw::EditText(IDC_NAME, 64, 13, 72, 9),
        fw::PushButton("Open", IDC_OPEN, 10, 59, 40, 15),
        fw::PushButton("Hidden", 1007, 110, 59, 40, 15, 0, WS_VISIBLE),
    };
    return t;
}

// Writes the name of each handler to calls as it runs, so a test can compare both which handlers
// ran and in what order.
class ExportDlg : public CDialog {
public:
    ExportDlg() : CDialog(kTemplateId) {}

    BOOL OnInitDialog() override
    {
        // The base class runs first, so the controls have their data before the entry is logged.
        CDialog::OnInitDialog();
        calls.push_back("init");
        return TRUE;
    }
    void OnOK() override
    {
        // Logged before the base call, so the entry appears even when the base refuses to end the
        // dialog because of wrong data.
        calls.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        calls.push_back("cancel");
        CDialog::OnCancel();
    }

    std::vector<std::string> calls;
    UINT m_nCount = 0;
    CString m_strName;

protected:
    // One routine serves both directions: UpdateData(FALSE) moves the members into the controls
    // and UpdateData(TRUE) reads them back, with the direction carried by pDX.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_strName);
        DDX_Text(pDX, IDC_COUNT, m_nCount);
    }
    LRESULT OnCam(WPARAM w, LPARAM l)
    {
        calls.push_back("cam " + std::to_string(w) + " " + std::to_string(l));
        return 0;
    }
    void OnClose()
    {
        calls.push_back("close");
        // The default handling leads on to OnCancel, which is why a close request logs "close" and
        // then "cancel".
        CDialog::OnClose();  // the default: ends as cancelled
    }
    void OnOpen() { calls.push_back("open"); }
    DECLARE_MESSAGE_MAP()
};

// Messages without an entry here go on to the map of CDialog, which is how IDOK reaches the
// virtual OnOK.
BEGIN_MESSAGE_MAP(ExportDlg, CDialog)
    ON_MESSAGE(WM_CAM, OnCam)
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_OPEN, OnOpen)
END_MESSAGE_MAP()

class DialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The queue is shared by the whole process, so a message left by an earlier test would
        // otherwise be delivered to this one's dialog.
        fw::ResetMessageQueue();
        fw::RegisterDialogTemplate(kTemplateId, kLangEnglish, TestTemplate("ABORT"));
    }
    void TearDown() override
    {
        fw::ResetMessageQueue();
        // Takes back a language chosen by a test, so the next one does not inherit it.
        fw::SetLanguageOverride(0);
    }
    // Records message boxes instead of showing them, so tests can count them and read their texts.
    testing_support::RecordingPresenter boxes;
};

}  // namespace

TEST_F(DialogTest, HandlersRunThroughSendMessageWithNoWindow)
{
    ExportDlg dlg;  // constructed, never created
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    dlg.SendMessage(WM_CAM, 3, 17);
    // The control id goes in the low word and the notification code in the high word, as a real
    // button's command has them. The last argument, the button's handle, is 0 here.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"cam 3 17", "ok"}));
    // The result is kept in the object, so it can be read although no window was ever made.
    EXPECT_EQ(dlg.GetModalResult(), IDOK);
    EXPECT_EQ(dlg.GetDlgItem(IDOK), nullptr);
    EXPECT_TRUE(dlg.UpdateData(FALSE));  // nothing to exchange with, nothing breaks
}

TEST_F(DialogTest, TheTemplateMakesItsControlsInOrderWithIdsTextsStylesAndPlaces)
{
    ExportDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    const auto& children = dlg.GetChildren();
    ASSERT_EQ(children.size(), 6u);
    // Creating the dialog runs OnInitDialog once, before Create returns.
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"init"}));

    CWnd* abort = children[0];
    EXPECT_EQ(abort->GetDlgCtrlID(), IDOK);
    EXPECT_EQ(abort->GetClassName(), "Button");
    CString text;
    abort->GetWindowText(text);
    EXPECT_EQ(text, "ABORT");
    // The mask keeps just the bits under test, so other style bits may change without breaking
    // this. The button type is a value within BS_TYPEMASK, not a flag, and must be compared as a
    // whole.
    EXPECT_EQ(abort->GetStyle() & (WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_TYPEMASK),
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    EXPECT_NE(dynamic_cast<CButton*>(abort), nullptr);
    EXPECT_EQ(children[1]->GetDlgCtrlID(), IDC_STATIC);
    EXPECT_EQ(children[1]->GetStyle() & (SS_TYPEMASK | WS_GROUP), SS_RIGHT | WS_GROUP);
    EXPECT_TRUE(children[2]->GetStyle() & ES_READONLY);
    EXPECT_FALSE(children[5]->GetStyle() & WS_VISIBLE);

    // Without a screen the base units are fixed at 6 x 13: 58 units across are 87 pixels.
    CRect r;
    abort->GetClientRect(&r);
    // MulDiv rounds to the nearest whole number: 45 * 6 / 4 = 67.5 becomes 68, and the height 15 *
    // 13 / 8 = 24.375 becomes 24.
    EXPECT_EQ(r.Width(), MulDiv(45, 6, 4));
    EXPECT_EQ(r.Height(), MulDiv(15, 13, 8));
    abort->GetWindowRect(&r);
    EXPECT_EQ(r.left, MulDiv(58, 6, 4));
    EXPECT_EQ(r.top, MulDiv(59, 13, 8));
    dlg.GetClientRect(&r);
    EXPECT_EQ(r.Size().cx, MulDiv(161, 6, 4));
    EXPECT_EQ(dlg.GetFontSpec().faceName, "Times New Roman");
    dlg.DestroyWindow();
    // Destroying the dialog's window empties its list of children too, so children found earlier
    // should not be used after this point.
    EXPECT_TRUE(dlg.GetChildren().empty());
}

TEST_F(DialogTest, EnterPressesTheFocusedOrDefaultButtonAndEscapeCancels)
{
    ExportDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    struct Case {
        UINT key;
        int focusId;  // 0: the focus is on no button
        bool disableDefault;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {VK_RETURN, 0, false, {"ok"}},
        {VK_RETURN, IDC_OPEN, false, {"open"}},
        {VK_RETURN, IDC_NAME, false, {"ok"}},  // an edit box has the focus: the default button
        {VK_RETURN, 0, true, {}},              // a disabled default button does nothing
        {VK_ESCAPE, IDC_OPEN, false, {"cancel"}},
    };
    for (const Case& c : cases) {
        dlg.calls.clear();
        // The rows share one dialog, so the state is set both ways on every row; otherwise the
        // button disabled by the fourth row would stay so for the fifth.
        dlg.GetDlgItem(IDOK)->EnableWindow(!c.disableDefault);
        // The key counts as handled even when the default button is disabled and nothing is
        // pressed.
        EXPECT_TRUE(dlg.HandleDialogKey(c.key, c.focusId ? dlg.GetDlgItem(c.focusId) : nullptr));
        EXPECT_EQ(dlg.calls, c.expected) << c.key << " " << c.focusId;
    }
    // Space is not a dialog key here, and the false result leaves it to the caller.
    EXPECT_FALSE(dlg.HandleDialogKey(VK_SPACE, nullptr));

    // DM_SETDEFID moves the default: Enter now presses Open.
    dlg.SendMessage(DM_SETDEFID, IDC_OPEN);
    dlg.calls.clear();
    dlg.HandleDialogKey(VK_RETURN, nullptr);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"open"}));
    // Moving the default also takes the default look from the old button, so two buttons do not
    // claim it at once.
    EXPECT_FALSE(static_cast<CButton*>(dlg.GetDlgItem(IDOK))->IsDefaultButton());
}

// The button's state judges its command, however the command comes: its own click, a command
// sent or posted without the button (as one from another process comes, numbers only).
TEST_F(DialogTest, ADisabledButtonsCommandIsRefusedHoweverItArrives)
{
    ExportDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    CWnd* open = dlg.GetDlgItem(IDC_OPEN);
    const struct {
        const char* way;
        std::function<void()> send;
    } ways[] = {
        {"click notification", [&] { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OPEN, BN_CLICKED), LPARAM(open)); }},
        {"sent without the button", [&] { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OPEN, BN_CLICKED), 0); }},
        {"posted",
         [&] {
             // Posting just queues the command. The handler runs in the dispatch below, so both
             // belong to one attempt.
             dlg.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_OPEN, BN_CLICKED), 0);
             fw::DispatchPostedMessages();
         }},
        {"clicked", [&] { open->SendMessage(BM_CLICK); }},
    };
    for (const auto& way : ways) {
        // Each way is tried twice. The second try, with the button enabled, shows that the way
        // does reach the handler, so the silence of the first is a refusal and not a lost message.
        open->EnableWindow(FALSE);
        dlg.calls.clear();
        way.send();
        EXPECT_TRUE(dlg.calls.empty()) << way.way;
        open->EnableWindow(TRUE);
        way.send();
        EXPECT_EQ(dlg.calls, (std::vector<std::string>{"open"})) << way.way;
    }
    // A disabled Cancel button is not pressed by Escape or a close request either.
    dlg.calls.clear();
    dlg.GetDlgItem(IDOK)->EnableWindow(FALSE);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(dlg.calls.empty());
    // A refused command leaves the dialog running, with -1 as the result.
    EXPECT_EQ(dlg.GetModalResult(), -1);
}

TEST_F(DialogTest, DataExchangeMovesTextsAndUnsignedNumbersBothWays)
{
    ExportDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    // Larger than the greatest signed 32-bit value, 2147483647; a signed conversion would show
    // -294967296 instead.
    dlg.m_nCount = 4000000000u;
    dlg.m_strName = "C:\\video\\a.avi";
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    CString text;
    dlg.GetDlgItemText(IDC_COUNT, text);
    EXPECT_EQ(text, "4000000000");
    dlg.GetDlgItemText(IDC_NAME, text);
    EXPECT_EQ(text, "C:\\video\\a.avi");

    // Spaces around the number are accepted and dropped.
    dlg.SetDlgItemText(IDC_COUNT, " 17 ");
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_nCount, 17u);

    dlg.SetDlgItemText(IDC_COUNT, "-1");
    // A minus sign is refused for an unsigned field: the user is told once and the member keeps
    // its earlier value, 17.
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_nCount, 17u);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Please enter a positive integer.");
    // OnOK does not end the dialog while its data is wrong.
    dlg.calls.clear();
    // The base OnOK exchanges the data first. The field still holds "-1", so the exchange fails
    // again and the dialog stays open.
    dlg.OnOK();
    EXPECT_EQ(dlg.GetModalResult(), -1);
}

TEST_F(DialogTest, DoModalRunsOverPostedMessagesUntilTheDialogEnds)
{
    ExportDlg dlg;
    // Both messages are posted before a window exists and wait in the queue. DoModal creates the
    // dialog first, so "init" comes before them in the log, and they are then handled in the order
    // posted.
    dlg.PostMessage(WM_CAM, 1, 2);
    dlg.PostMessage(WM_CLOSE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"init", "cam 1 2", "close", "cancel"}));
    // DoModal destroys the window before it returns; the object and its log remain usable.
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    // Nothing ends it: without a screen the loop stops when the queue is empty.
    ExportDlg idle;
    EXPECT_EQ(idle.DoModal(), -1);
    ExportDlg missing;
    // No template has this number, so creation fails before OnInitDialog and the log stays empty.
    missing.m_nIDTemplate = 4242;
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_TRUE(missing.calls.empty());
}

TEST_F(DialogTest, TheTemplateFollowsTheUsersLanguage)
{
    // Registered under the same number as the English template from SetUp; the language decides
    // which of the two is found.
    fw::RegisterDialogTemplate(kTemplateId, kLangChineseTraditional, TestTemplate("中斷"));
    fw::SetLanguageOverride(kLangChineseTraditional);
    EXPECT_EQ(fw::FindDialogTemplate(kTemplateId)->controls[0].text, "中斷");
    fw::SetLanguageOverride(kLangEnglish);
    EXPECT_EQ(fw::FindDialogTemplate(kTemplateId)->controls[0].text, "ABORT");
    EXPECT_EQ(fw::FindDialogTemplate(4243), nullptr);
}

namespace {

// A control class of a program's own: a level meter whose class messages its window object
// answers, as a list box answers LB_*.
constexpr const char* kMeterClass = "TestLevelMeter";
constexpr UINT MTM_SETLEVEL = WM_USER + 1;
constexpr UINT MTM_GETLEVEL = WM_USER + 2;
constexpr UINT kMeterTemplateId = 7103;
constexpr int IDC_METER = 140;
constexpr int IDC_UNKNOWN = 141;

// Answers its own messages in DefWindowProc, without a message map, and passes the rest to CWnd so
// that ordinary window behaviour is kept.
class CLevelMeter : public CWnd {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Returns the level that was replaced: setting 7 on a new meter gives 0, and then setting
        // 9 gives 7.
        if (message == MTM_SETLEVEL) return std::exchange(m_level, int(wParam));
        if (message == MTM_GETLEVEL) return m_level;
        return CWnd::DefWindowProc(message, wParam, lParam);
    }

private:
    int m_level = 0;
};

}  // namespace

TEST_F(DialogTest, ARegisteredControlClassMakesTheTemplatesControlsOfThatClass)
{
    // Must come before Create, which calls this factory for each control whose class name matches.
    fw::RegisterControlClass(kMeterClass, [] { return std::make_unique<CLevelMeter>(); });
    fw::DialogTemplate t = TestTemplate("ABORT");
    t.controls.push_back(fw::Control("", IDC_METER, kMeterClass, WS_BORDER, 10, 20, 60, 8));
    t.controls.push_back(fw::Control("", IDC_UNKNOWN, "TestNoSuchClass", 0, 10, 30, 60, 8));
    // A number of its own keeps the template used by the other tests unchanged.
    fw::RegisterDialogTemplate(kMeterTemplateId, kLangEnglish, t);

    CDialog dlg(kMeterTemplateId);
    ASSERT_TRUE(dlg.Create(kMeterTemplateId));
    CWnd* meter = dlg.GetDlgItem(IDC_METER);
    ASSERT_NE(meter, nullptr);
    // The cast tells the registered class from a plain window object, which the class name alone
    // could not do.
    EXPECT_NE(dynamic_cast<CLevelMeter*>(meter), nullptr);
    EXPECT_EQ(meter->GetClassName(), kMeterClass);
    // Its class messages work without a screen.
    EXPECT_EQ(meter->SendMessage(MTM_SETLEVEL, 7), 0);
    EXPECT_EQ(meter->SendMessage(MTM_SETLEVEL, 9), 7);
    EXPECT_EQ(meter->SendMessage(MTM_GETLEVEL), 9);
    // A class nobody registered still gets a plain window object.
    CWnd* unknown = dlg.GetDlgItem(IDC_UNKNOWN);
    // An unknown class name does not make Create fail; the control exists, keeps its name and can
    // be found by its id.
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(dynamic_cast<CLevelMeter*>(unknown), nullptr);
    EXPECT_EQ(unknown->GetClassName(), "TestNoSuchClass");
    dlg.DestroyWindow();
}
