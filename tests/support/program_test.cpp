/*
 * Checks the program runner against real shell commands. The cases cover the separate streams and
 * exit status, the kill at the time limit, the exit code for a program that can't be started, and
 * several programs side by side. Shell wraps a script as a command for sh, which is looked up in
 * PATH.
 */
#include "tests/support/program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

using testing_support::Command;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::RunPrograms;

namespace {

Command Shell(const std::string& script)
{
    Command command;
    command.argv = {"sh", "-c", script};
    return command;
}

}  // namespace

TEST(ProgramTest, OutputErrorsExitCodeInputAndEnvironmentArriveApart)
{
    // cat copies its input without adding a newline while echo adds one, which is why only the
    // error text below ends in "\n".
    Command command = Shell("cat; echo \"$PROGRAM_TEST_WORD\" >&2; exit 3");
    command.input = "from the test";
    command.environment = {{"PROGRAM_TEST_WORD", "set"}};
    const ProgramResult r = RunProgram(command);
    EXPECT_EQ(r.out, "from the test");
    EXPECT_EQ(r.err, "set\n");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.timedOut);
}

TEST(ProgramTest, AProgramPastItsLimitIsKilledAndSaysSo)
{
    const auto start = std::chrono::steady_clock::now();
    // exec puts sleep in the place of the shell, so the kill hits the sleeping process itself and
    // leaves no orphan behind.
    const ProgramResult r = RunProgram(Shell("echo started; exec sleep 30"), std::chrono::milliseconds(300));
    // Ten seconds lies far above the 300 ms limit and far below the 30 s sleep, so a slow machine
    // passes but waiting for the sleep to end doesn't.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(r.out, "started\n");  // what it wrote before is kept
}

TEST(ProgramTest, AProgramThatCannotBeStartedEndsAsAShellReportsIt)
{
    Command command;
    command.argv = {"/nonexistent/program"};
    EXPECT_EQ(RunProgram(command).exitCode, 127);
}

// Each program leaves a mark and waits for the others' marks: run one after the other, the
// first would wait in vain.
TEST(ProgramTest, ManyRunAtOnceAndTheirResultsKeepTheOrderOfTheCommands)
{
    testing_support::TempDir dir;
    const std::string marks = dir.path().string();
    std::vector<Command> commands;
    for (int i = 0; i < 3; ++i) {
        // Each script looks up to 100 times, 0.05 s apart, so it gives up with exit code 1 after a
        // little over 5 s.
        commands.push_back(Shell("touch " + marks + "/" + std::to_string(i) +
                                 "; for n in $(seq 100); do [ $(ls " + marks + " | wc -l) -ge 3 ] && { echo " +
                                 std::to_string(i) + "; exit 0; }; sleep 0.05; done; exit 1"));
    }
    const std::vector<ProgramResult> results = RunPrograms(commands);
    ASSERT_EQ(results.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[size_t(i)].exitCode, 0) << i;
        EXPECT_EQ(results[size_t(i)].out, std::to_string(i) + "\n");
    }
}
