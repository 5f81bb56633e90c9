// Frames on Qt's offscreen platform: the MDI main frame's menu bar and client area, children
// activated by the window system, their arrangement; the file dialog where no screen is.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "framework/command_ids.h"
#include "framework/mdi.h"
#include "framework/message_map.h"
#include "framework/ui/file_dialog_qt.h"
#include "tests/framework_ui/ui_test_support.h"

using namespace ui_testing;

namespace {

constexpr UINT kFrameMenu = 8201;
constexpr UINT kChildMenu = 8202;

class TestChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(TestChild)
};
IMPLEMENT_DYNCREATE(TestChild, CMDIChildWnd)

class FrameWindowTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The frame's menu has one title and the child's has two, so the titles on the bar tell
        // whose menu is shown.
        fw::RegisterMenu(kFrameMenu, {fw::Popup("&File", {fw::MenuItem("E&xit", ID_APP_EXIT)})});
        fw::RegisterMenu(kChildMenu, {fw::Popup("&File", {fw::MenuItem("&Close", ID_FILE_CLOSE)}),
                                      fw::Popup("&Window", {fw::MenuItem("&Cascade", ID_WINDOW_CASCADE)})});
        // The fixture owns this menu and the children share its pointer. It is released only after
        // TearDown, when the frame has been destroyed.
        childMenu = fw::LoadMenuResource(kChildMenu);
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(kFrameMenu, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU));
        // The height of 320 leaves 300 for the client area under the menu bar; SWP_NOMOVE makes
        // the two zeros for the position count for nothing.
        main->SetWindowPos(nullptr, 0, 0, 400, 320, SWP_NOMOVE);
        main->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The frame goes before the session ends, and the check skips a frame that is no longer
        // live.
        if (fw::IsLiveWindow(main)) main->DestroyWindow();
        UiTest::TearDown();
    }
    TestChild* AddChild()
    {
        auto* child = new TestChild;
        if (!child->LoadFrame(kChildMenu, WS_CHILD | WS_CAPTION, main)) return nullptr;
        // The shared menu is set before ActivateFrame, so the main frame has a menu to show when
        // this child becomes the active one.
        child->m_hMenuShared = childMenu.get();
        child->SetWindowPos(nullptr, 0, 0, 200, 150, SWP_NOMOVE);
        child->ActivateFrame();
        return child;
    }
    // Reads the titles from the real Qt menu bar, with their ampersands, rather than from the
    // registered menu.
    QStringList BarTitles() const
    {
        QStringList titles;
        for (QAction* a : WidgetOf(main)->findChild<QMenuBar*>()->actions()) titles << a->text();
        return titles;
    }

    CMDIFrameWnd* main = nullptr;
    std::unique_ptr<CMenu> childMenu;
};

}  // namespace

TEST_F(FrameWindowTest, TheMenuBarFollowsTheActiveChildAndTheWindowSystemCanActivateOne)
{
    EXPECT_EQ(BarTitles(), QStringList{"&File"});
    TestChild* first = AddChild();
    TestChild* second = AddChild();
    ASSERT_TRUE(first && second);
    // AddChild activates what it makes, so the child added last is the active one.
    EXPECT_EQ(main->MDIGetActive(), second);
    EXPECT_EQ(BarTitles(), (QStringList{"&File", "&Window"}));
    auto* area = qobject_cast<QMdiArea*>(WidgetOf(main->GetMDIClient()));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->activeSubWindow(), WidgetOf(second));
    // The client area lies below the 20-pixel menu bar.
    EXPECT_EQ(area->geometry(), QRect(0, 0, 400, 300));

    // Activates from Qt's side, as a click on the child would; the frame must take over the change
    // without a call to its own methods.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(WidgetOf(first)));
    EXPECT_EQ(main->MDIGetActive(), first);

    // The command id in the low word and zero in the high word is what choosing the menu item
    // sends.
    main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_WINDOW_CASCADE, 0));
    // Both children are 20 pixels smaller than the 400 by 300 area each way, and the second starts
    // at 20, 20. It therefore ends exactly at the area's edge: 20 + 380 = 400 and 20 + 280 = 300.
    EXPECT_EQ(WidgetOf(first)->geometry(), QRect(0, 0, 380, 280));
    EXPECT_EQ(WidgetOf(second)->geometry(), QRect(20, 20, 380, 280));

    first->DestroyWindow();
    second->DestroyWindow();
    // With no child left there is no active one, and the bar goes back to the frame's own menu.
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    EXPECT_EQ(BarTitles(), QStringList{"&File"});
}

TEST_F(FrameWindowTest, AFileDialogWithoutAScreenAnswersAsCancelledAndFiltersIgnoreLetterCase)
{
    fw::ui::QtFileDialogPresenter presenter;
    fw::FileDialogRequest request;
    request.title = "Open";
    request.filters = fw::ParseFilterText("(AVI file) *.AVI|*.AVI|All Files (*.*)|*.*||");
    std::vector<std::string> chosen;
    // Returns at once instead of waiting for a user, and the list of chosen files stays empty.
    EXPECT_FALSE(presenter.Present(request, chosen));
    EXPECT_TRUE(chosen.empty());
    // Each letter of a pattern becomes a pair such as [aA], so "*.AVI" also matches "a.avi". "*.*"
    // becomes "*", because the dot would otherwise shut out names without an extension.
    EXPECT_EQ(fw::ui::QtFileDialogPresenter::NameFilters(request.filters),
              (QStringList{"(AVI file) *.AVI (*.[aA][vV][iI])", "All Files (*.*) (*)"}));
}
