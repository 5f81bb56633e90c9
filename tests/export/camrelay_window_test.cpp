// The export window itself, headless: its template and icon, its initialisation and painting,
// and the ways it ends, each finishing every open AVI file in slot order before the AVI library
// is ended once. The program calls the library's start, end and file release directly, so the
// test watches them at the link (--wrap, see CMakeLists.txt).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "export/camrelay_app.h"
#include "export/camrelay_dlg.h"
#include "export/camrelay_resources.h"
#include "framework/controls.h"
#include "framework/message_map.h"
#include "framework/message_queue.h"
#include "tests/export/cam_requests.h"
#include "tests/support/recording_backend.h"
#include "tests/support/recording_presenter.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"

namespace {
std::vector<std::string> g_library;  // what the AVI library was asked, in order
// A file is known by its handle's address, so a test can note the expected entry while the file is
// still open and compare it after the release.
std::string Describe(PAVIFILE file)
{
    return "release " + std::to_string(reinterpret_cast<uintptr_t>(file));
}
}  // namespace

extern "C" {
// With --wrap the linker sends calls of a symbol to __wrap_ plus its name and offers the original
// as __real_ plus its name. It works on mangled names, so these are spelled out here and declared
// extern "C" to keep them from being mangled again. A change in a wrapped function's signature
// changes its name here too.
void __real__Z11AVIFileInitv();
void __real__Z11AVIFileExitv();
ULONG __real__Z14AVIFileReleaseP13AviFileHandle(PAVIFILE file);

void __wrap__Z11AVIFileInitv()
{
    g_library.push_back("init");
    __real__Z11AVIFileInitv();
}
void __wrap__Z11AVIFileExitv()
{
    g_library.push_back("exit");
    __real__Z11AVIFileExitv();
}
ULONG __wrap__Z14AVIFileReleaseP13AviFileHandle(PAVIFILE file)
{
    // Noted before the real call, so that the list follows the order in which the calls were made.
    g_library.push_back(Describe(file));
    return __real__Z14AVIFileReleaseP13AviFileHandle(file);
}
}

using namespace cam_requests;
using testing_support::TempDir;

namespace {

// Runs the window inside the test process. It looks for its exchange files in the current
// directory, so each test moves into a folder of its own.
class CamrelayWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The list is global and would otherwise still hold the calls of the test before.
        g_library.clear();
        fw::ResetMessageQueue();
        m_previousDir = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    // Runs before the members are destroyed, so the process has left the folder by the time
    // TempDir goes.
    void TearDown() override { std::filesystem::current_path(m_previousDir); }

    void PutOpen(int nCamera, const std::string& file)
    {
        testing_support::WriteAll(dir.File(std::to_string(nCamera) + ".tmp"), OpenRequest(file));
    }
    void PutFrame(int nCamera, int n)
    {
        testing_support::WriteAll(dir.File(std::to_string(nCamera) + ".tmp"),
                                  FrameRequest(camrelay::DefaultFrameFormat(), avi_check::SceneFrame(n, 320, 240)));
    }

    TempDir dir;
    // Collects the message boxes, so that a test can check that none was shown.
    testing_support::RecordingPresenter boxes;

private:
    std::filesystem::path m_previousDir;
};

struct ExpectedControl {
    const char* className;
    int id;
    const char* text;
    int x, y, cx, cy;
    DWORD style;
};

}  // namespace

TEST_F(CamrelayWindowTest, TemplateOneHundredTwoIsTheExportWindow)
{
    CCamrelayDlg dlg;
    const fw::DialogTemplate* t = fw::FindDialogTemplate(IDD_CAMRELAY_DIALOG);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->style, DWORD(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS));
    EXPECT_EQ(t->style & WS_SYSMENU, 0u) << "no close box";
    EXPECT_EQ(t->exStyle, DWORD(WS_EX_APPWINDOW));
    EXPECT_EQ(std::vector<int>({t->cx, t->cy}), std::vector<int>({161, 84}));
    EXPECT_EQ(t->caption, "Camrelay");
    EXPECT_EQ(t->fontName, "Times New Roman");
    EXPECT_EQ(t->pointSize, 10);

    const DWORD shown = WS_CHILD | WS_VISIBLE;
    const DWORD label = shown | SS_RIGHT | WS_GROUP, value = shown | SS_LEFT | WS_GROUP;
    // Compared index by index below, so the order of the controls in the template counts as well.
    const std::vector<ExpectedControl> expected = {
        {"Button", IDOK, "ABORT", 58, 59, 45, 15, shown | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"Static", IDC_STATIC, "Frames:", 13, 45, 48, 9, label},
        {"Static", IDC_STATIC, "Destination:", 13, 13, 48, 9, label},
        {"Static", IDC_STATIC, "Remaining:", 13, 23, 48, 9, label},
        {"Static", IDC_STATIC, "Cameras:", 13, 34, 48, 9, label},
        {"Static", 16384, "", 64, 45, 72, 9, value},
        {"Static", 16385, "", 64, 13, 72, 9, value | SS_PATHELLIPSIS | SS_NOPREFIX},  // the destination
        {"Static", 16386, "", 64, 23, 72, 9, value},
        {"Static", 16387, "", 64, 34, 72, 9, value},
    };
    ASSERT_EQ(t->controls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const fw::ControlTemplate& c = t->controls[i];
        const ExpectedControl& e = expected[i];
        SCOPED_TRACE(e.text);
        EXPECT_EQ(c.className, e.className);
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.text, e.text);
        EXPECT_EQ(std::vector<int>({c.x, c.y, c.cx, c.cy}), std::vector<int>({e.x, e.y, e.cx, e.cy}));
        EXPECT_EQ(c.style, e.style);
    }

    // The window made from it: its caption, styles and controls; the value fields stay empty.
    ASSERT_TRUE(dlg.Create(IDD_CAMRELAY_DIALOG));
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption, "Camrelay");
    EXPECT_EQ(dlg.GetExStyle() & WS_EX_APPWINDOW, DWORD(WS_EX_APPWINDOW));
    EXPECT_EQ(dlg.GetStyle() & WS_SYSMENU, 0u);
    EXPECT_EQ(dlg.GetFontSpec().faceName, "Times New Roman");
    ASSERT_EQ(dlg.GetChildren().size(), expected.size());
    for (int id : {IDC_FRAMES, IDC_DESTINATION, IDC_REMAINING, IDC_CAMERAS}) {
        // Starts as "x", so that a call that left the string untouched would not pass for an empty
        // field.
        CString text = "x";
        dlg.GetDlgItemText(id, text);
        EXPECT_EQ(text, "") << id;
    }
}

TEST_F(CamrelayWindowTest, IconOneHundredTwentyEightHasItsTwoImagesAndBecomesTheWindowsIcons)
{
    CCamrelayDlg dlg;
    ASSERT_NE(dlg.m_hIcon, nullptr);
    EXPECT_EQ(dlg.m_hIcon, fw::LoadIconResource(IDR_MAINFRAME));
    EXPECT_TRUE(fw::RegisterIcon(IDR_MAINFRAME, camrelay::CamrelayIconImages())) << "every image well formed";
    ASSERT_EQ(dlg.m_hIcon->images.size(), 2u);
    EXPECT_EQ(dlg.m_hIcon->images[0].size, 32);
    EXPECT_EQ(dlg.m_hIcon->images[1].size, 16);

    ASSERT_TRUE(dlg.Create(IDD_CAMRELAY_DIALOG));
    EXPECT_EQ(dlg.GetIcon(TRUE), dlg.m_hIcon);
    EXPECT_EQ(dlg.GetIcon(FALSE), dlg.m_hIcon);
    // The slots start out null; a camera exists only after its open request.
    for (AAviCvrtInst* camera : dlg.m_pCameras) EXPECT_EQ(camera, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(dlg.SendMessage(WM_QUERYDRAGICON)), dlg.m_hIcon);
    // Creating the window must not start the library a second time: the list still has a single
    // entry.
    EXPECT_EQ(g_library, std::vector<std::string>{"init"}) << "the library is started by the constructor";
}

// Paints the same window twice, first normal and then minimised; only the second painting may draw
// the icon.
TEST_F(CamrelayWindowTest, WhileIconicTheIconIsPaintedInTheMiddle)
{
    testing_support::RecordingBackend backend;
    CCamrelayDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_CAMRELAY_DIALOG));
    backend.Paint(dlg);
    EXPECT_TRUE(backend.painter.calls.empty()) << "not iconic: the default painting";

    backend.SetMinimized(dlg, true);
    backend.Paint(dlg);
    CRect client;
    dlg.GetClientRect(&client);
    ASSERT_EQ(backend.painter.calls.size(), 1u);
    const testing_support::PaintCall& icon = backend.painter.calls[0];
    EXPECT_EQ(icon.what, "icon");
    EXPECT_EQ(icon.icon, dlg.m_hIcon);
    // Centres the 32-pixel icon, with the odd pixel rounded: a width of 161 gives (161 - 32 + 1) /
    // 2 = 65, a width of 160 gives 129 / 2 = 64.
    EXPECT_EQ(icon.rect.left, (client.Width() - 32 + 1) / 2);
    EXPECT_EQ(icon.rect.top, (client.Height() - 32 + 1) / 2);
    dlg.DestroyWindow();
}

namespace {

// A message of the test's own that carries a key code in wParam, so that a key press can be posted
// and is handled inside the modal loop.
constexpr UINT WM_TEST_KEY = WM_USER + 900;

// The export window with a script that runs once it is initialised, so the steps happen in
// its modal loop.
class ScriptedDlg : public CCamrelayDlg {
public:
    std::function<void(ScriptedDlg&)> script;

protected:
    BOOL OnInitDialog() override
    {
        // The base class goes first, so that the script finds the window fully initialised.
        const BOOL result = CCamrelayDlg::OnInitDialog();
        if (script) script(*this);
        return result;
    }
    LRESULT OnTestKey(WPARAM key, LPARAM)
    {
        // Takes the key through the dialog's own key handling, which is where Enter and Escape
        // turn into IDOK and IDCANCEL.
        HandleDialogKey(UINT(key), nullptr);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Naming CCamrelayDlg as the base passes the other messages, the camera requests among them, on to
// its map.
BEGIN_MESSAGE_MAP(ScriptedDlg, CCamrelayDlg)
    ON_MESSAGE(WM_TEST_KEY, OnTestKey)
END_MESSAGE_MAP()

struct Ending {
    // One way to end the window, with the value DoModal must return for it.
    const char* name;
    std::function<void(CDialog&)> end;
    INT_PTR result;
};

void PrintTo(const Ending& c, std::ostream* out)
{
    *out << c.name;
}

class EndingTest : public CamrelayWindowTest, public testing::WithParamInterface<Ending> {};

}  // namespace

// The cameras are opened as 17 and then 3 but must be released as 3 and then 17, which tells slot
// order from the order of opening. The expected list is init, release of 3, release of 17, exit.
TEST_P(EndingTest, FinishesCamerasInSlotOrderThenEndsTheLibraryOnce)
{
    PutOpen(17, "cam17.avi");
    PutOpen(3, "cam3.avi");
    std::vector<std::string> expected = {"init"};
    INT_PTR result = 0;
    {
        // The inner block destroys the dialog before the lists are compared, so a second exit from
        // its destructor would show up.
        ScriptedDlg dlg;
        dlg.script = [&](ScriptedDlg& d) {
            for (int n : {17, 3}) {
                d.SendMessage(WM_CAM_OPEN, n);
                PutFrame(n, 0);
                d.SendMessage(WM_CAM_WRITE, n, CAM_WRITE_FRAME);
            }
            // The handles have to be read here, while the cameras are open; after DoModal the
            // slots are null.
            for (int n : {3, 17}) expected.push_back(Describe(d.m_pCameras[n]->m_pFile));
            expected.push_back("exit");
            // The endings post their message rather than send it, so it is handled once the modal
            // loop runs, after the initialisation has returned.
            GetParam().end(d);
        };
        result = dlg.DoModal();
        for (AAviCvrtInst* camera : dlg.m_pCameras) EXPECT_EQ(camera, nullptr);
    }
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(g_library, expected);
    EXPECT_TRUE(boxes.boxes.empty());
    for (const char* file : {"cam3.avi", "cam17.avi"}) {
        avi_check::RiffFile avi(dir.File(file));
        ASSERT_FALSE(avi.Top().empty()) << file;
        EXPECT_TRUE(avi.Top()[0].Find("idx1")) << file << " is finished";
        EXPECT_EQ(avi_check::DecodeErrors(dir.File(file)), "") << file;
    }
}

// The button and Enter end with IDOK, the close request and Escape with IDCANCEL; the files must
// come out the same in all four cases.
INSTANTIATE_TEST_SUITE_P(
    Ways, EndingTest,
    testing::Values(Ending{"AbortButton", [](CDialog& d) { d.GetDlgItem(IDOK)->PostMessage(BM_CLICK); }, IDOK},
                    Ending{"EnterKey", [](CDialog& d) { d.PostMessage(WM_TEST_KEY, VK_RETURN); }, IDOK},
                    Ending{"CloseRequest", [](CDialog& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL},
                    Ending{"EscKey", [](CDialog& d) { d.PostMessage(WM_TEST_KEY, VK_ESCAPE); }, IDCANCEL}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CamrelayWindowTest, AbortWithNoCameraEndsAtOnce)
{
    ScriptedDlg dlg;
    dlg.script = [](ScriptedDlg& d) { d.GetDlgItem(IDOK)->PostMessage(BM_CLICK); };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_library, (std::vector<std::string>{"init", "exit"}));
}

TEST_F(CamrelayWindowTest, OnceEndedNoCameraIsOpenedAgain)
{
    PutOpen(4, "late.avi");
    {
        CCamrelayDlg dlg;
        // Created without a modal loop, so that the object is still there to receive a request
        // after it has ended.
        ASSERT_TRUE(dlg.Create(IDD_CAMRELAY_DIALOG));
        // The command that a press of the ABORT button sends.
        dlg.SendMessage(WM_COMMAND, IDOK);
        // A request that arrives before the window is gone (a box's loop may still run).
        dlg.SendMessage(WM_CAM_OPEN, 4);
        EXPECT_EQ(dlg.m_pCameras[4], nullptr);
    }
    // The slot alone would not show a file that was created and then dropped, so the disk is
    // checked as well.
    EXPECT_FALSE(std::filesystem::exists(dir.File("late.avi")));
    EXPECT_EQ(g_library, (std::vector<std::string>{"init", "exit"}));
}

// No button, key or close request comes here: leaving the block destroys the dialog, and its
// destructor alone has to finish the file and end the library.
TEST_F(CamrelayWindowTest, AWindowThatGoesWithoutEndingStillFinishesItsFiles)
{
    PutOpen(0, "kept.avi");
    {
        CCamrelayDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_CAMRELAY_DIALOG));
        dlg.SendMessage(WM_CAM_OPEN, 0);
        PutFrame(0, 0);
        dlg.SendMessage(WM_CAM_WRITE, 0, CAM_WRITE_FRAME);
        ASSERT_NE(dlg.m_pCameras[0], nullptr);
    }
    EXPECT_EQ(g_library.back(), "exit");
    // Being last is not enough; the count rules out an earlier exit as well.
    EXPECT_EQ(std::count(g_library.begin(), g_library.end(), "exit"), 1);
    EXPECT_EQ(avi_check::ProbePackets(dir.File("kept.avi"), "v").size(), 1u);
}

TEST_F(CamrelayWindowTest, TheApplicationRunsTheWindowAsItsMainWindowAndReturnsFalse)
{
    CCamrelayApp app;
    EXPECT_TRUE(app.m_strAppName.empty()) << "boxes carry the program's file name";
    // Without a screen the modal loop ends once nothing waits; the window was the main window.
    EXPECT_FALSE(app.InitInstance());
    // The dialog lives no longer than InitInstance, so the pointer to it must not remain.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // A whole run of the application starts and ends the library once each.
    EXPECT_EQ(g_library, (std::vector<std::string>{"init", "exit"}));
}
