// The application's start and loop on the screen: InitInstance's answer, idle turns, the end
// with the main window, a modal dialog as the whole program, and signals as close requests;
// and AfxWinMain through a real program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "framework/dialog.h"
#include "framework/message_map.h"
#include "framework/message_queue.h"
#include "framework/win_app.h"
#include "tests/framework_ui/ui_test_support.h"
#include "tests/support/program.h"

using namespace ui_testing;

namespace {

class MainWnd : public CWnd {
public:
    // Borrowed from the TestApp and used without a check in OnClose, so it must be set before the
    // window can receive a close.
    std::vector<std::string>* log = nullptr;

protected:
    void OnClose()
    {
        // Noted first, because Default destroys the window.
        log->push_back("close");
        Default();  // destroys it, which ends the program
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MainWnd, CWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

// An application whose steps the test chooses.
class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Test") {}
    // Must be set before the application runs, as calling an empty std::function throws. `idle`
    // may stay empty; OnIdle checks it.
    std::function<BOOL(TestApp&)> init;
    std::function<void(TestApp&, LONG)> idle;
    std::vector<std::string> log;
    // Declared after `log`, so it is destroyed first and its pointer to the log holds to the end.
    MainWnd main;

    BOOL InitInstance() override { return init(*this); }
    // The turn is logged before the test's hook runs, so whatever the hook sets off comes later in
    // the log. The base class's answer is passed on, since it decides whether another idle turn
    // follows.
    BOOL OnIdle(LONG count) override
    {
        log.push_back("idle " + std::to_string(count));
        if (idle) idle(*this, count);
        return CWinApp::OnIdle(count);
    }
    // Hands over the log before the window exists, and sets m_pMainWnd only once creation has
    // succeeded, so a failure leaves no main window behind.
    BOOL CreateMain()
    {
        main.log = &log;
        if (!main.CreateEx(0, "Frame", "Test main", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 100, nullptr,
                           0))
            return FALSE;
        m_pMainWnd = &main;
        main.ShowWindow(SW_SHOW);
        return TRUE;
    }
};

class AppLoopTest : public UiTest {};

}  // namespace

TEST_F(AppLoopTest, FalseFromInitInstanceEndsWithoutALoopAndDestroysTheMainWindow)
{
    TestApp app;
    // The window is made although the answer is FALSE, so that there is something to clean up
    // without a loop.
    app.init = [](TestApp& a) {
        a.CreateMain();
        return FALSE;
    };
    EXPECT_EQ(session->RunApplication(app), 0);
    EXPECT_EQ(app.main.m_hWnd, nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(app.log.empty());  // no idle turn: there was no loop
}

TEST_F(AppLoopTest, TheLoopGivesIdleTurnsAndEndsWithTheMainWindow)
{
    TestApp app;
    app.init = [](TestApp& a) { return a.CreateMain(); };
    app.idle = [](TestApp& a, LONG count) {
        // Posted, not sent: the close waits in the queue until this idle turn is over. That is why
        // "idle 0" comes first and "close" directly after it, with no "idle 1" between.
        if (count == 0) a.main.PostMessage(WM_CLOSE);
    };
    EXPECT_EQ(session->RunApplication(app), 0);
    // An ASSERT, since the next lines read entries 0 and 1.
    ASSERT_GE(app.log.size(), 2u);
    EXPECT_EQ(app.log[0], "idle 0");
    EXPECT_EQ(app.log[1], "close");
    EXPECT_EQ(app.main.m_hWnd, nullptr);
}

TEST_F(AppLoopTest, QuitEndsTheLoopWithItsExitCode)
{
    TestApp app;
    app.init = [](TestApp& a) {
        a.CreateMain();
        // The quit is already waiting when the loop starts, and it must still end it with code 3.
        AfxPostQuitMessage(3);
        return TRUE;
    };
    EXPECT_EQ(session->RunApplication(app), 3);
}

TEST_F(AppLoopTest, ASignalReachesTheMainWindowAsACloseRequest)
{
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        // Each turn runs a new application in the same process, so messages left by the one
        // before, such as its quit, must not reach the next loop.
        fw::ResetMessageQueue();
        TestApp app;
        app.init = [](TestApp& a) { return a.CreateMain(); };
        app.idle = [signo](TestApp&, LONG count) {
            // Raised from an idle turn, when the window exists and the loop is running. The
            // default action of all three signals ends the process, so merely getting to the
            // checks shows that they were handled.
            if (count == 0) raise(signo);
        };
        EXPECT_EQ(session->RunApplication(app), 0) << signo;
        // Looked for anywhere in the log, as more idle turns may pass before the signal is turned
        // into a close.
        EXPECT_NE(std::find(app.log.begin(), app.log.end(), "close"), app.log.end()) << signo;
    }
}

namespace {

constexpr UINT kDialogId = 8103;

class ServiceDlg : public CDialog {
public:
    ServiceDlg() : CDialog(kDialogId) {}
    std::vector<std::string> calls;

protected:
    void OnClose()
    {
        calls.push_back("close");
        Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ServiceDlg, CDialog)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

}  // namespace

TEST_F(AppLoopTest, AModalDialogAsTheWholeProgramEndsOnASignal)
{
    fw::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t.cx = 100;
    t.cy = 50;
    t.caption = "Service";
    // The only button gives IDOK, so the IDCANCEL expected below cannot come from it and must come
    // from the close.
    t.controls = {fw::DefPushButton("ABORT", IDOK, 20, 20, 45, 15)};
    fw::RegisterDialogTemplate(kDialogId, kLangEnglish, t);

    TestApp app;
    INT_PTR result = 0;
    std::vector<std::string> calls;
    app.init = [&](TestApp& a) {
        ServiceDlg dlg;
        // Makes the dialog the window that the close request goes to. It is a local object, so the
        // pointer must not outlast it, which the last check of this test covers.
        a.m_pMainWnd = &dlg;
        // DoModal does not return until the dialog ends, so the signal is scheduled beforehand and
        // goes off inside the dialog's own loop.
        QTimer::singleShot(20, [] { raise(SIGTERM); });
        result = dlg.DoModal();
        // Copied out while the dialog still exists.
        calls = dlg.calls;
        return FALSE;
    };
    EXPECT_EQ(session->RunApplication(app), 0);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(calls, (std::vector<std::string>{"close"}));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

namespace {

struct ProbeRun {
    // A raw wait status, to be read with WIFEXITED and WEXITSTATUS, not an exit code.
    int status = -1;
    std::string err;
};

// Starts the probe program, sends it `signo` once it has said it is ready, and collects what it
// wrote on standard error. `environment` is set on top of the offscreen platform; the variables
// in `unset` are taken away.
ProbeRun RunProbe(const std::vector<std::string>& args, int signo,
                  const std::map<std::string, std::string>& environment = {},
                  const std::vector<std::string>& unset = {})
{
    testing_support::Command command;
    // The program is started through `env`, whose "-u" options must stand before the program's
    // name. They take effect last, so they can remove even the QT_QPA_PLATFORM that is set below.
    command.argv = {"env"};
    for (const std::string& name : unset) command.argv.insert(command.argv.end(), {"-u", name});
    command.argv.push_back(UI_PROBE_APP);
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
    // Runs after the default, so a caller's value replaces "offscreen"; an empty QT_QPA_PLATFORM
    // does so too.
    for (const auto& [name, value] : environment) command.environment[name] = value;
    testing_support::Program probe(command);
    ProbeRun run;
    bool signalled = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (probe.Running()) {
        // A signal sent before the program is ready could kill it by default action. The flag
        // keeps it to one signal, as "ready" stays in the text on every later turn.
        if (!signalled && probe.Err().find("ready") != std::string::npos) {
            kill(probe.Pid(), signo);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) break;  // it never ended: the test fails, it does not hang
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After the deadline the program is still running, and waiting for its status without ending
    // it first could take forever.
    probe.Kill();
    run.status = probe.WaitStatus();
    // Read again after the end, so that the last lines, such as "ended with", are included.
    run.err = probe.Err();
    return run;
}

}  // namespace

TEST_F(AppLoopTest, AfxWinMainGivesTheCommandLineToTheProgramNotToQtAndEndsOnSigterm)
{
    // "-platform xcb" is an option that Qt itself understands. Had Qt taken it, the words would be
    // gone from the command line the program reports, which must hold all four arguments joined by
    // spaces.
    const ProbeRun run = RunProbe({"-platform", "xcb", "/ARUN", "a b.avi"}, SIGTERM);
    // The exit code means something only after a normal exit; a program killed by the signal
    // itself stops here.
    ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
    EXPECT_NE(run.err.find("[ui_probe_app] command line: -platform xcb /ARUN a b.avi\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[ui_probe_app] ready\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[ui_probe_app] closing\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[ui_probe_app] ended with 2\n"), std::string::npos) << run.err;
}

TEST_F(AppLoopTest, WithoutADisplayTheProgramRunsOffscreenAndSaysSoOnce)
{
    const std::string notice = "ui_probe_app: no display (DISPLAY and WAYLAND_DISPLAY are not set): running offscreen, "
                               "as with QT_QPA_PLATFORM=offscreen\n";
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        std::vector<std::string> unset;
        bool told;
    } cases[] = {
        {"no display", {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, true},
        {"empty names", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, {}, true},
        // A platform asked for is the user's choice: offscreen here, so no display is needed.
        {"platform asked for", {}, {"DISPLAY", "WAYLAND_DISPLAY"}, false},
    };
    for (const Case& c : cases) {
        // In the first case `env` removes the default platform, and in the second the empty value
        // replaces it. The third keeps "offscreen", which counts as the user's request, so no
        // notice is due.
        const ProbeRun run = RunProbe({}, SIGTERM, c.environment, c.unset);
        ASSERT_TRUE(WIFEXITED(run.status)) << c.name << ": " << run.err;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << c.name << ": " << run.err;
        // The boxes are lines on standard error, as on the offscreen platform.
        EXPECT_NE(run.err.find("[ui_probe_app] ready\n"), std::string::npos) << c.name << ": " << run.err;
        // rfind with position 0 matches only at the very start, so the notice has to be the first
        // thing written, before "ready".
        EXPECT_EQ(run.err.rfind(notice, 0) == 0, c.told) << c.name << ": " << run.err;
        // Searching from position 1 passes over a notice at the start, so any hit is a second copy
        // or one in the wrong place.
        EXPECT_EQ(run.err.find(notice, 1), std::string::npos) << c.name << ": " << run.err;
    }
}
