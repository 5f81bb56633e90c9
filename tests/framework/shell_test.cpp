// The framework's start-up services without a screen: the command line's document, the file
// dialog's result buffer, the recent-file list, command states, and the arrangement of MDI
// children.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/cmd_ui.h"
#include "framework/command_ids.h"
#include "framework/command_line.h"
#include "framework/command_line_info.h"
#include "framework/file_dialog.h"
#include "framework/menu.h"
#include "framework/message_map.h"
#include "framework/recent_file_list.h"
#include "framework/win_app.h"

namespace {

class ShellApp : public CWinApp {
public:
    ShellApp() : CWinApp("Shell") {}
};

}  // namespace

TEST(CommandLineInfoTest, TheFirstArgumentThatIsNoSwitchNamesTheDocument)
{
    ShellApp app;
    struct Case {
        std::vector<std::string> args;
        CCommandLineInfo::ShellCommand command;
        std::string file;
    };
    for (const Case& c : {Case{{"/MORVA", "/ARUN"}, CCommandLineInfo::FileNew, ""},
                          Case{{"/morva", "/tmp/x/*.avi", "/tmp/y.avi"}, CCommandLineInfo::FileOpen, "/tmp/x/*.avi"},
                          Case{{"-q", "clips/*.avi", "/ADEL"}, CCommandLineInfo::FileOpen, "clips/*.avi"},
                          Case{{"/ARUN/ADEL"}, CCommandLineInfo::FileNew, ""}}) {
        // ParseCommandLine is given only the result object and reads the arguments from the
        // process-wide command line, so they must be set first.
        fw::SetProcessCommandLine("Shell", c.args);
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.args[0];
        EXPECT_EQ(info.m_strFileName, c.file) << c.args[0];
    }
}

namespace {

// Answers file dialogs with fixed paths. It installs itself as the process-wide presenter and puts
// the previous one back when destroyed, so several of them must be destroyed in reverse order of
// creation.
class AnswerWith : public fw::FileDialogPresenter {
public:
    explicit AnswerWith(std::vector<std::string> paths) : m_paths(std::move(paths))
    {
        m_previous = fw::SetFileDialogPresenter(this);
    }
    ~AnswerWith() override { fw::SetFileDialogPresenter(m_previous); }
    // Returning true stands for a confirmed dialog, so a cancelled result must come from what the
    // dialog does with these paths.
    bool Present(const fw::FileDialogRequest&, std::vector<std::string>& chosen) override
    {
        chosen = m_paths;
        return true;
    }

private:
    std::vector<std::string> m_paths;
    fw::FileDialogPresenter* m_previous = nullptr;
};

}  // namespace

TEST(FileDialogTest, AMultipleSelectionFillsTheBufferOrFailsWhenItDoesNotFit)
{
    AnswerWith answer({"/d/a.avi", "/d/bb.avi"});
    // "/d" NUL "a.avi" NUL "bb.avi" NUL NUL: 3 + 6 + 7 + 1 = 17 characters.
    for (auto [size, result] : {std::pair{17u, IDOK}, {16u, IDCANCEL}}) {
        CFileDialog dialog(TRUE, "AVI", nullptr, OFN_ALLOWMULTISELECT);
        // Filled with 'x' so that the NULs compared below must have been written by the dialog.
        std::vector<char> buffer(size, 'x');
        // The dialog writes into the caller's buffer, so its address and size have to be set
        // before DoModal.
        dialog.m_ofn.lpstrFile = buffer.data();
        dialog.m_ofn.nMaxFile = size;
        EXPECT_EQ(dialog.DoModal(), result) << size;
        // A buffer one character too small gives the same result as a cancel, and there is no
        // selection to walk.
        if (result != IDOK) {
            EXPECT_EQ(dialog.GetStartPosition(), 0u);
            continue;
        }
        // The length is given on both sides because the text holds NULs, at which a plain C string
        // would end.
        EXPECT_EQ(std::string(buffer.data(), 17), std::string("/d\0a.avi\0bb.avi\0\0", 17));
        POSITION pos = dialog.GetStartPosition();
        // Each full path is put together from the folder at the front of the buffer and the next
        // name.
        EXPECT_EQ(dialog.GetNextPathName(pos), "/d/a.avi");
        EXPECT_EQ(dialog.GetNextPathName(pos), "/d/bb.avi");
        EXPECT_EQ(pos, 0u);
    }
    // The text alternates names and pattern lists, so four fields make two filters, and the
    // closing double bar adds none.
    EXPECT_EQ(fw::ParseFilterText("Clips|*.avi;*.AVI|All Files (*.*)|*.*||").size(), 2u);
    EXPECT_EQ(fw::ParseFilterText("Clips|*.avi;*.AVI||")[0].patterns, (std::vector<std::string>{"*.avi", "*.AVI"}));
}

TEST(FileDialogTest, WithoutAPresenterTheDialogIsCancelled)
{
    // The presenter is shared by the whole process, so the previous one is kept and restored at
    // the end.
    fw::FileDialogPresenter* previous = fw::SetFileDialogPresenter(nullptr);
    CFileDialog dialog(TRUE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    fw::SetFileDialogPresenter(previous);
}

TEST(RecentFileListTest, TheNewestComesFirstARepeatMovesAndTheOldestFallsOff)
{
    CRecentFileList list(0, "Recent File List", "File%d", 3);
    // After three adds the list is /c, /b, /a. The repeated /b moves to the front without adding
    // an entry, and /d then pushes out /a, the last of the three.
    for (const char* p : {"/a", "/b", "/c", "/b", "/d"}) list.Add(p);
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"/d", "/b", "/c"}));
    // Removal goes by position, and index 1 is /b at this point.
    list.Remove(1);
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"/d", "/c"}));
}

namespace {

// Command 100 has only a handler, 101 has a handler and a state function that disables it, and 102
// has neither.
class Target : public CCmdTarget {
public:
    int ran = 0;
    void OnRun() { ++ran; }
    void OnState(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Target, CCmdTarget)
    ON_COMMAND(100, OnRun)
    ON_COMMAND(101, OnRun)
    ON_UPDATE_COMMAND_UI(101, OnState)
END_MESSAGE_MAP()

}  // namespace

TEST(CommandStateTest, ACommandIsGreyWhenItsStateSaysSoOrWhenNothingHandlesIt)
{
    Target target;
    CMenu menu;
    menu.AppendMenu(MF_STRING, 100, "Run");
    menu.AppendMenu(MF_STRING, 101, "Held");
    menu.AppendMenu(MF_STRING, 102, "Nobody");
    for (UINT i = 0; i < 3; ++i) {
        CCmdUI state;
        state.m_pMenu = &menu;
        state.m_nIndex = i;
        state.m_nID = menu.GetMenuItemID(int(i));
        // TRUE asks for an item without a handler to be disabled, which is what greys 102.
        state.DoUpdate(&target, TRUE);
    }
    // GetMenuState returns a set of flags, so the grey bit is masked out before it is compared.
    EXPECT_EQ(menu.GetMenuState(100, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(menu.GetMenuState(101, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(menu.GetMenuState(102, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(target.ran, 0);  // asking for a handler runs none
}
