// The winmsg binary end to end, against a window served in this process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program.h"
#include "tests/win32/served_host.h"

namespace {

using namespace testing_support;

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The program path is also passed as argv[0], so args holds just what a user would type after the
// name.
ToolRun RunWinmsg(const std::vector<std::string>& args)
{
    Command command;
    command.program = WINMSG_BINARY;
    command.argv = {WINMSG_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    const ProgramResult r = RunProgram(command);
    return {r.exitCode, r.out, r.err};
}

// Serves one window named Camrelay for each test. The handler records every message in the journal
// before it answers, and the last callback supplies the value that the userdata command prints.
// Members are built in declaration order and destroyed in reverse, so the folder and the journal
// exist for as long as the served window can use them.
class WinmsgToolTest : public testing::Test {
protected:
    PrivateRuntimeFolder runtime;
    Journal journal;
    // Answers a send with wParam + lParam, so the printed result shows both arrived.
    ServedHost served{"Camrelay",
                      [this](const win32::WindowMessage& m, bool sent) -> LRESULT {
                          journal.Add(Describe(m, sent));
                          return LRESULT(m.wParam) + m.lParam;
                      },
                      [] { return MakeFourCC('T', 'A', 'M', 'B'); }};
};

// One run of the tool and what must come of it, both on its output and at the window.
struct ToolCase {
    std::vector<std::string> args;
    int status;
    std::string out;      // exactly
    std::string handled;  // what the window's handler saw, or empty for nothing
};

TEST_F(WinmsgToolTest, ReachesTheWindowAsAControllerWould)
{
    // The rows cover the ways to write a message: 0x4B1 is 1201, WM_USER+179 is 1024 + 179 = 1203,
    // and names match in either case. Parameters left out arrive as 0. The largest WPARAM,
    // 4294967295, reaches the handler unsigned, but the sum comes back as a signed 32-bit result
    // and prints as -1.
    const ToolCase cases[] = {
        {{"find", "Camrelay"}, 0, "", ""},
        {{"find", "CAMRELAY"}, 0, "", ""},
        {{"find", "Camrelay2"}, 1, "", ""},
        {{"send", "Camrelay", "WM_CAM_WRITE", "3", "1"}, 0, "4\n", "send 1202 3 1"},
        {{"send", "Camrelay", "0x4B1", "31"}, 0, "31\n", "send 1201 31 0"},
        {{"send", "Camrelay", "WM_USER+179", "0x1F"}, 0, "31\n", "send 1203 31 0"},
        {{"send", "Camrelay", "wm_cam_open", "0", "-5"}, 0, "-5\n", "send 1201 0 -5"},
        {{"send", "Camrelay", "5", "4294967295"}, 0, "-1\n", "send 5 4294967295 0"},
        // Pointers from another process are refused before the handler; a command's control
        // handle arrives as 0.
        {{"send", "Camrelay", "12", "0", "1"}, 0, "0\n", ""},  // WM_SETTEXT
        {{"send", "Camrelay", "WM_COMMAND", "3", "77"}, 0, "3\n", "send 273 3 0"},
        {{"--timeout", "5000", "send", "Camrelay", "WM_CLOSE"}, 0, "0\n", "send 16 0 0"},
        {{"post", "Camrelay", "WM_CLOSE"}, 0, "", "post 16 0 0"},
        {{"post", "Camrelay", "WM_CAM_CLOSE", "17"}, 0, "", "post 1203 17 0"},
        {{"userdata", "Camrelay"}, 0, "0x424D4154\n", ""},
    };
    for (const ToolCase& c : cases) {
        // The journal keeps growing over the rows, so each row is judged by how many entries it
        // adds.
        const size_t before = journal.Entries().size();
        const ToolRun run = RunWinmsg(c.args);
        const std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(run.status, c.status) << what << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(run.err, "") << what;
        if (c.handled.empty()) {
            EXPECT_EQ(journal.Entries().size(), before) << what;
        } else {
            // The handled texts in the table all differ, so an entry left by an earlier row cannot
            // pass for this one. The wait has to come before the count, or a post still under way
            // would be missed.
            EXPECT_TRUE(journal.WaitFor(c.handled)) << what;  // a post may be handled after winmsg ended
            EXPECT_EQ(journal.Entries().size(), before + 1) << what;
        }
    }
}

TEST_F(WinmsgToolTest, UsageErrorsAndUnreachableWindowsEndWithStatusTwoAndSayWhy)
{
    // The number rows sit just outside the ranges: 4294967296 is one above the largest 32-bit
    // WPARAM, and -2147483649 is one below the smallest LPARAM. Trailing letters as in 12abc make
    // the whole number invalid.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no command given"},
        {{"frobnicate", "Camrelay"}, "unknown command"},
        {{"send", "Camrelay"}, "wrong number of arguments"},
        {{"find"}, "wrong number of arguments"},
        {{"userdata", "Camrelay", "1"}, "wrong number of arguments"},
        {{"send", "Camrelay", "1", "2", "3", "4"}, "wrong number of arguments"},
        {{"send", "Camrelay", "WM_BOGUS"}, "unknown message"},
        {{"send", "Camrelay", "-1"}, "unknown message"},
        {{"send", "Camrelay", "1", "4294967296"}, "WPARAM"},
        {{"post", "Camrelay", "1", "0", "-2147483649"}, "LPARAM"},
        {{"send", "Camrelay", "1", "12abc"}, "WPARAM"},
        {{"--timeout", "soon", "send", "Camrelay", "1"}, "--timeout"},
        {{"--verbose", "find", "Camrelay"}, "unknown option"},
        {{"send", "Nobody", "WM_CLOSE"}, "no window has this caption"},
        {{"post", "Nobody", "WM_CLOSE"}, "no window has this caption"},
        {{"userdata", "Nobody"}, "no window has this caption"},
    };
    for (const auto& [args, why] : cases) {
        const ToolRun run = RunWinmsg(args);
        // The first row has no arguments, so args[0] may not be read for it.
        const std::string what = args.empty() ? "(nothing)" : args[0];
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        // Only a fragment of the message is compared, which leaves its wording free to change
        // around it.
        EXPECT_NE(run.err.find(why), std::string::npos) << what << ": " << run.err;
    }
    // Many rows name the served window, so this also shows that a bad argument stops the tool
    // before it delivers anything.
    EXPECT_TRUE(journal.Entries().empty());
}

TEST_F(WinmsgToolTest, HelpNamesTheCommandsAndMessages)
{
    const ToolRun run = RunWinmsg({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* part : {"winmsg find CAPTION", "winmsg send CAPTION MSG [WPARAM [LPARAM]]",
                             "winmsg post CAPTION MSG", "winmsg userdata CAPTION", "WM_CAM_OPEN (1201)",
                             "WM_CAM_WRITE (1202)", "WM_CAM_CLOSE (1203)", "WM_CLOSE (16)"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
}

TEST_F(WinmsgToolTest, AnUnsafeRuntimeFolderIsReportedNotTakenForAMissingWindow)
{
    // Opens the folder to group and others. If the mode could not be set, the rest would prove
    // nothing, hence the assertion.
    ASSERT_EQ(::chmod(runtime.RuntimePath().c_str(), 0755), 0);
    const ToolRun run = RunWinmsg({"find", "Camrelay"});
    // Status 1 is what find gives for a caption that no window has, so 2 keeps the two outcomes
    // apart for scripts.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("mode 0755"), std::string::npos) << run.err;
}

}  // namespace
