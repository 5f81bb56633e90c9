// The main window's moves under a real window manager (Xvfb and openbox): every move places the
// outer frame, as the platform does, both the start-up's move right after the window is shown
// and File New's move of a framed window.
#include <QGuiApplication>
#include <QWidget>

#include "framework/command_ids.h"
#include "tests/framework_ui/ui_test_support.h"
#include "tests/seal_ui/mesker_harness.h"
#include "tests/seal_ui/private_folders.h"

using namespace mesker_testing;
using namespace ui_testing;

namespace {

class MeskerFrameUnderWmTest : public UiTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X screen with a window manager";
        folders = std::make_unique<PrivateFolders>();
        UiTest::SetUp();
    }
    void TearDown() override
    {
        harness.reset();
        if (session) UiTest::TearDown();
        folders.reset();
    }
    // Waits until the window manager has framed the window and its frame stays at `at`.
    static bool FrameSettlesAt(QWidget* window, QPoint at)
    {
        const bool reached = RunLoopUntil(
            [&] { return window->frameGeometry() != window->geometry() && window->frameGeometry().topLeft() == at; });
        RunLoopFor(300);  // nothing moves it afterwards
        return reached && window->frameGeometry().topLeft() == at;
    }

    std::unique_ptr<PrivateFolders> folders;
    std::unique_ptr<MeskerHarness> harness;
};

std::string Where(QWidget* w)
{
    const QRect f = w->frameGeometry(), g = w->geometry();
    return "frame at " + std::to_string(f.x()) + "," + std::to_string(f.y()) + ", client at " +
           std::to_string(g.x()) + "," + std::to_string(g.y());
}

}  // namespace

TEST_F(MeskerFrameUnderWmTest, StartUpAndFileNewPlaceTheOuterFrame)
{
    harness = std::make_unique<MeskerHarness>(std::vector<std::string>{"/MORVA"});
    ASSERT_NE(harness->NewJob(), nullptr);  // the view's initial update moves the window to (0, 0)
    CMainFrame* main = harness->Main();
    // As the start-up does: shown, then moved to (100, 100) keeping its size.
    main->ShowWindow(SW_SHOW);
    main->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE);
    QWidget* window = WidgetOf(main);
    EXPECT_TRUE(FrameSettlesAt(window, QPoint(100, 100))) << Where(window);
    RECT r;
    main->GetWindowRect(&r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);

    main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, 0));  // a second job moves it back
    EXPECT_TRUE(FrameSettlesAt(window, QPoint(0, 0))) << Where(window);
    main->GetWindowRect(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
}
