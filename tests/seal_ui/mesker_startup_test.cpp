// Mesker's start-up through the real program on Qt's offscreen platform, as the controlling
// application starts it: one copy at a time, the launch word, the command line's job and
// switches, the unattended run and close, and its main window reached with winmsg.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win32/window_transport.h"
#include "seal/run_outcomes.h"
#include "tests/seal_ui/mesker_harness.h"
#include "tests/seal_ui/private_folders.h"
#include "tests/seal_ui/program_run.h"

using namespace mesker_testing;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

// The leading blanks belong to the caption; a lookup without them finds no window.
constexpr const char* kCaption = "    Quorin Tamblex";

// Runs the real program as a separate process and reaches its window only by caption, through
// winmsg. A second copy ends at once while a first is open, so a test waits for one run to end
// before it starts the next.
class MeskerStartupTest : public testing::Test {
protected:
    MeskerStartupTest() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }

    // Returns as soon as the process has started; a test that needs the window waits for WindowUp
    // itself.
    std::unique_ptr<ProgramRun> Mesker(const std::vector<std::string>& args)
    {
        auto run = std::make_unique<ProgramRun>(MESKER_BINARY, args);
        EXPECT_TRUE(run->Started());
        return run;
    }
    // Waits for winmsg to end, so the exit code and output can be read straight from the result.
    std::unique_ptr<ProgramRun> Winmsg(const std::vector<std::string>& args)
    {
        auto run = std::make_unique<ProgramRun>(WINMSG_BINARY, args);
        EXPECT_TRUE(run->WaitForEnd(10s));
        return run;
    }
    static bool WindowUp() { return win32::FindWindowByCaption(kCaption).has_value(); }

    PrivateFolders folders;
    TempDir dir;
};

std::filesystem::file_time_type NewestWrite(const std::vector<std::string>& paths)
{
    // Starts from the earliest time the file clock can hold, so any real write time replaces it;
    // an empty list gives that minimum back.
    auto newest = std::filesystem::file_time_type::min();
    for (const auto& p : paths) newest = std::max(newest, std::filesystem::last_write_time(p));
    return newest;
}

}  // namespace

TEST_F(MeskerStartupTest, ASecondCopyEndsAtOnceAndSilently)
{
    auto first = Mesker({"/MORVA"});
    // The first copy must have its window up before the second starts, or it would not be settled
    // which of the two is the second.
    ASSERT_TRUE(WaitUntil(WindowUp, 10s)) << first->Err();
    auto second = Mesker({"/MORVA", "/ARUN"});
    ASSERT_TRUE(second->WaitForEnd(5s));
    EXPECT_EQ(second->ExitCode(), seal::kExitNotStarted) << "its job was not run";
    EXPECT_EQ(second->Err(), "");
    EXPECT_EQ(second->Out(), "");
    EXPECT_TRUE(first->Running());
    EXPECT_EQ(Winmsg({"post", kCaption, "WM_CLOSE"})->ExitCode(), 0);
    ASSERT_TRUE(first->WaitForEnd(10s));
    EXPECT_EQ(first->ExitCode(), 0);
}

TEST_F(MeskerStartupTest, WithoutTheLaunchWordTheJobIsProbedThenRefusedAndNothingIsSealed)
{
    const std::string a = MakeFile(dir, "a.avi", 4000);
    const auto before = testing_support::ReadAll(a);
    // A folder whose name matches *.avi joins the job, and probing it gives the denial message
    // that shows the probe took place.
    std::filesystem::create_directory(dir.File("sub.avi"));  // the probe cannot read it
    auto run = Mesker({"/ARUN", "/ADEL", dir.File("*.avi")});
    ASSERT_TRUE(run->WaitForEnd(10s));
    EXPECT_EQ(run->ExitCode(), seal::kExitNotStarted);
    const std::string err = run->Err();
    const auto probe = err.find("[Quorin Tamblex] Access to " + dir.File("sub.avi") + " was denied.\n");
    const auto refusal = err.find("[    Quorin Tamblex]         Incorrect Password!\n");
    EXPECT_NE(probe, std::string::npos) << err;
    ASSERT_NE(refusal, std::string::npos) << err;
    // Both messages go to the same error stream, so their positions in the text give their order:
    // the job is probed before the launch word is refused.
    EXPECT_LT(probe, refusal);
    EXPECT_EQ(testing_support::ReadAll(a), before);
}

TEST_F(MeskerStartupTest, TheLaunchWordCountsInAnyCaseAndAsTheStartOfALongerWord)
{
    // The first word differs from the launch word only in case; the second has one letter more at
    // its end.
    for (const char* word : {"/morva", "/MORVAX"}) {
        auto run = Mesker({word});
        ASSERT_TRUE(WaitUntil(WindowUp, 10s)) << word << run->Err();
        // A refused start ends by itself, so a copy still running after half a second has accepted
        // the word.
        EXPECT_FALSE(run->WaitForEnd(500ms)) << word;
        EXPECT_EQ(Winmsg({"post", kCaption, "WM_CLOSE"})->ExitCode(), 0);
        ASSERT_TRUE(run->WaitForEnd(10s)) << word;
        EXPECT_EQ(run->ExitCode(), 0) << word;
        EXPECT_EQ(run->Err(), "") << word;
        // Lets the caption disappear before the next round, whose wait for WindowUp could
        // otherwise be met by this round's window.
        WaitUntil([] { return !WindowUp(); }, 5s);
    }
}

TEST_F(MeskerStartupTest, OtherProgramsFindTheMainWindowByItsCaptionAndReadItsTag)
{
    auto run = Mesker({"/MORVA"});
    ASSERT_TRUE(WaitUntil(WindowUp, 10s)) << run->Err();
    EXPECT_EQ(Winmsg({"find", kCaption})->ExitCode(), 0);
    const auto tag = Winmsg({"userdata", kCaption});
    EXPECT_EQ(tag->ExitCode(), 0) << tag->Err();
    EXPECT_EQ(tag->Out(), "0x424D4154\n");
    EXPECT_EQ(Winmsg({"find", "Quorin Tamblex"})->ExitCode(), 1);  // the caption's blanks count
    EXPECT_EQ(Winmsg({"post", kCaption, "WM_CLOSE"})->ExitCode(), 0);
    ASSERT_TRUE(run->WaitForEnd(10s));
}

TEST_F(MeskerStartupTest, RunAndCloseSealsEveryFileAndEndsAboutThreeSecondsAfterTheRun)
{
    std::vector<std::string> files;
    std::vector<std::vector<unsigned char>> originals;
    for (int i = 0; i < 3; ++i) {
        // The files differ in length (300000, 301000 and 302000 bytes) and in seed, so each seal
        // is checked against content of its own.
        files.push_back(MakeFile(dir, "clip" + std::to_string(i) + ".avi", 300000 + size_t(i) * 1000, unsigned(i)));
        originals.push_back(testing_support::ReadAll(files.back()));
    }
    const auto started = std::chrono::steady_clock::now();
    // The pattern is in capitals while the files end in .avi, so the run also depends on matching
    // without regard to case.
    auto run = Mesker({"/MORVA", "/ARUN", "/ADEL", dir.File("*.AVI")});
    ASSERT_TRUE(run->WaitForEnd(30s));
    EXPECT_EQ(run->ExitCode(), 0);
    EXPECT_EQ(run->Err(), "");
    for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(SealedOnceOver(files[i], originals[i])) << files[i];
    // The last seal's write time marks the end of the run. It is compared with the file clock's
    // own now, since file times cannot be subtracted from the steady clock used for the whole
    // duration.
    const auto afterRun = std::filesystem::file_time_type::clock::now() - NewestWrite(files);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 4s);  // a second's pause, the run, three seconds
    // The lower limit sits a tenth of a second under the three-second wait; the upper one leaves a
    // slow machine room but still catches a tool that lingers.
    EXPECT_GE(afterRun, 2900ms);
    EXPECT_LT(afterRun, 8s);
}

TEST_F(MeskerStartupTest, AJobInsideAFolderNamedDownloadsIsNotForcedAndTheJoinedSwitchesWork)
{
    // The path holds a slash followed by letters, as a switch does; it must be taken as a path and
    // not searched for switches.
    const std::filesystem::path folder = dir.path() / "Downloads";
    std::filesystem::create_directory(folder);
    const std::string sealed = (folder / "old.avi").string();
    testing_support::WriteAll(sealed, testing_support::PatternBytes(5000));
    // Sealed beforehand, so the run meets one file that already has its trailer and one that has
    // none. A forced run would seal the old one again, and the byte comparison below would show
    // it.
    SealNow(sealed);
    const auto sealedBytes = testing_support::ReadAll(sealed);
    const std::string fresh = (folder / "new.avi").string();
    testing_support::WriteAll(fresh, testing_support::PatternBytes(7000, 5));
    const auto freshBytes = testing_support::ReadAll(fresh);
    // Two switches in one argument: sealing the new file shows that the first was read, and the
    // tool ending by itself shows the second.
    auto run = Mesker({"/MORVA", "/ARUN/ADEL", (folder / "*.avi").string()});
    ASSERT_TRUE(run->WaitForEnd(30s));
    EXPECT_EQ(run->ExitCode(), 0);
    EXPECT_EQ(testing_support::ReadAll(sealed), sealedBytes);
    EXPECT_TRUE(SealedOnceOver(fresh, freshBytes));
}

TEST_F(MeskerStartupTest, AJobInsideAFolderNamedAdelStaysOpenAfterItsRun)
{
    // Switches count in any case, so a search through the whole path would find /adel here and
    // close the tool after the run.
    const std::filesystem::path folder = dir.path() / "adel";
    std::filesystem::create_directory(folder);
    const std::string file = (folder / "x.avi").string();
    testing_support::WriteAll(file, testing_support::PatternBytes(20000));
    const auto original = testing_support::ReadAll(file);
    auto run = Mesker({"/MORVA", "/ARUN", (folder / "*.avi").string()});
    ASSERT_TRUE(WaitUntil([&] { return SealedOnceOver(file, original); }, 20s)) << run->Err();
    // The wait starts once the seal is complete and outlasts the three seconds after which /ADEL
    // would have closed the tool.
    EXPECT_FALSE(run->WaitForEnd(4500ms));
    EXPECT_EQ(Winmsg({"post", kCaption, "WM_CLOSE"})->ExitCode(), 0);
    ASSERT_TRUE(run->WaitForEnd(10s));
    EXPECT_EQ(run->ExitCode(), 0);
}

namespace {

// How far the program has read the file: the offset of its descriptor for it, or -1.
long long ReadOffset(pid_t pid, const std::string& path)
{
    // Linux shows each open descriptor as a link to its file, and a file of the same number under
    // fdinfo holds its offset on the line "pos:". The first descriptor that leads to the path
    // decides.
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    // If the process has already ended, the error code takes the failure, the loop has nothing to
    // visit and the answer is -1.
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        std::error_code linkError;
        // A descriptor closed since the listing gives an empty link target, which does not match
        // the path, so it is skipped.
        if (std::filesystem::read_symlink(entry.path(), linkError).string() != path) continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
        std::string key;
        long long pos = -1;
        while (info >> key)
            if (key == "pos:" && info >> pos) return pos;
    }
    // Being below any offset, -1 lets callers test for "read past this point" without asking first
    // whether the file is open.
    return -1;
}

}  // namespace

// The three differ in who waits: a posted message returns at once, a sent one waits for the
// window's answer, and a signal does not go through the window's messages at all.
enum class CloseBy { PostedMessage, SentMessage, Signal };

// GoogleTest looks this function up by the parameter's type and uses it to show the value by name
// in its messages instead of as raw bytes.
void PrintTo(CloseBy way, std::ostream* out)
{
    *out << (way == CloseBy::PostedMessage ? "PostedMessage" : way == CloseBy::SentMessage ? "SentMessage" : "Signal");
}

class CloseDuringRunTest : public MeskerStartupTest, public testing::WithParamInterface<CloseBy> {};

// Closing in the middle of a file must end the process soon, report the run as incomplete and
// leave that file without a trailer. /ADEL is not given, so it is the request that closes the
// tool.
TEST_P(CloseDuringRunTest, StopsTheRunLeavesTheFileAloneAndCloses)
{
    const std::string big = dir.File("big.avi");
    constexpr uintmax_t kSize = 1ull << 30;
    std::filesystem::resize_file(MakeFile(dir, "big.avi", 0), kSize);  // sparse: zeros, no disk
    auto run = Mesker({"/MORVA", "/ARUN", big});
    // Waits until 64 MiB of the 1 GiB have been read, a sixteenth of the file, so the request
    // arrives while the file is being worked on and long before its end.
    ASSERT_TRUE(WaitUntil([&] { return ReadOffset(run->Pid(), big) > (64 << 20); }, 20s)) << run->Err();
    switch (GetParam()) {
    case CloseBy::PostedMessage:
        EXPECT_EQ(Winmsg({"post", kCaption, "WM_CLOSE"})->ExitCode(), 0);
        break;
    case CloseBy::SentMessage:
        // Sending prints the window's answer, so "0" shows that the message was handled and not
        // merely queued.
        EXPECT_EQ(Winmsg({"send", kCaption, "WM_CLOSE"})->Out(), "0\n");
        break;
    case CloseBy::Signal:
        kill(run->Pid(), SIGTERM);
        break;
    }
    ASSERT_TRUE(run->WaitForEnd(10s));
    EXPECT_EQ(run->ExitCode(), seal::kExitIncomplete) << "the run did not go to its end";
    EXPECT_EQ(run->Err(), "");
    EXPECT_EQ(std::filesystem::file_size(big), kSize);
    std::ifstream in(big, std::ios::binary);
    in.seekg(-8, std::ios::end);
    // Filled with ones, so that a read that fails cannot pass for the zeros expected at the end of
    // the file.
    char tail[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    in.read(tail, 8);
    EXPECT_TRUE(std::all_of(tail, tail + 8, [](char c) { return c == 0; }));  // no trailer
}

// The last argument names each instance after its way of closing, in place of an index. GoogleTest
// requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ways, CloseDuringRunTest,
                         testing::Values(CloseBy::PostedMessage, CloseBy::SentMessage, CloseBy::Signal),
                         [](const testing::TestParamInfo<CloseBy>& test) {
                             switch (test.param) {
                             case CloseBy::PostedMessage:
                                 return "PostedMessage";
                             case CloseBy::SentMessage:
                                 return "SentMessage";
                             default:
                                 return "Signal";
                             }
                         });

// The controlling application's view of a run: a grey button's command that another program
// sends (or posts) while the job runs changes nothing; the job goes to its end and closes.
TEST_F(MeskerStartupTest, AGreyButtonsCommandFromAnotherProgramDuringARunLeavesTheJobToItsEnd)
{
    // Six files of 48 MiB make 288 MiB of reading, which keeps the run busy while the commands
    // below are sent one after another.
    constexpr uintmax_t kSize = 48ull << 20;
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(MakeFile(dir, "clip" + std::to_string(i) + ".avi", 0));
        std::filesystem::resize_file(files.back(), kSize);  // sparse: zeros, no disk
    }
    auto run = Mesker({"/MORVA", "/ARUN", "/ADEL", dir.File("*.avi")});
    ASSERT_TRUE(WaitUntil([&] {
        // Any file past its first MiB will do: one that is finished and closed answers -1, but the
        // one being read then meets the condition.
        for (const auto& f : files)
            if (ReadOffset(run->Pid(), f) > (1 << 20)) return true;
        return false;
    }, 20s)) << run->Err();
    // Close, Encode, Open, Exit, and a new window on the job.
    for (const char* id : {"1007", "1002", "1000", "1011", "57648"})
        EXPECT_EQ(Winmsg({"send", kCaption, "WM_COMMAND", id})->ExitCode(), 0) << id;
    // Posted ones wait for the run's end: Close then empties the finished job, Encode on it only
    // clears its completion; neither changes what the run came to.
    EXPECT_EQ(Winmsg({"post", kCaption, "WM_COMMAND", "1002"})->ExitCode(), 0);
    EXPECT_EQ(Winmsg({"post", kCaption, "WM_COMMAND", "1007"})->ExitCode(), 0);
    // The posted Close must neither end the tool early nor cancel the wait of /ADEL, so the
    // process has to end by itself.
    ASSERT_TRUE(run->WaitForEnd(60s)) << "the tool closes itself after the job";
    EXPECT_EQ(run->ExitCode(), 0);
    EXPECT_EQ(run->Err(), "");
    // The files were only stretched to their size, so their original content reads as zeros and
    // one buffer serves for all six.
    const std::vector<unsigned char> zeros(kSize, 0);
    for (const auto& f : files) EXPECT_TRUE(SealedOnceOver(f, zeros)) << f;
}

// The exit status tells the controlling application what the run came to.
TEST_F(MeskerStartupTest, TheExitStatusSaysWhetherTheRunWentToItsEndAndWhetherAFileFailed)
{
    const std::string good = MakeFile(dir, "good.avi", 5000);
    // This file matches the same pattern as the good one, so a single run has one success and one
    // failure to report.
    const std::string readOnly = MakeFile(dir, "kept.avi", 5000, 2);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);  // never sealed: FAIL!
    const auto goodBytes = testing_support::ReadAll(good);

    // A failed file does not keep the tool open, but it is not a clean end.
    auto failed = Mesker({"/MORVA", "/ARUN", "/ADEL", dir.File("*.avi")});
    ASSERT_TRUE(failed->WaitForEnd(30s));
    // One failed file decides the exit status, yet the run goes on: the other file is still
    // sealed, as checked below.
    EXPECT_EQ(failed->ExitCode(), seal::kExitFailedFile);
    EXPECT_EQ(failed->Err(), "");
    EXPECT_TRUE(SealedOnceOver(good, goodBytes));

    // A run that went to its end with every file sealed, the tool closed afterwards by another
    // program; and a session with no run at all.
    std::filesystem::create_directory(dir.path() / "fresh");
    const std::string fresh = MakeFile(dir, "fresh/clip.avi", 5000, 3);
    const auto freshBytes = testing_support::ReadAll(fresh);
    // Without /ADEL the tool stays open after the run, so it takes the posted close to end it.
    auto clean = Mesker({"/MORVA", "/ARUN", fresh});
    ASSERT_TRUE(WaitUntil([&] { return SealedOnceOver(fresh, freshBytes); }, 20s));
    // Posting is tried again until winmsg reports success.
    ASSERT_TRUE(WaitUntil([&] { return Winmsg({"post", kCaption, "WM_CLOSE"})->ExitCode() == 0; }, 10s));
    ASSERT_TRUE(clean->WaitForEnd(10s));
    EXPECT_EQ(clean->ExitCode(), seal::kExitSealed);

    // A path without /ARUN opens the job but does not run it, so even the file that failed before
    // leaves the exit status unaffected.
    auto idle = Mesker({"/MORVA", readOnly});
    ASSERT_TRUE(WaitUntil([&] { return WindowUp(); }, 10s));
    EXPECT_EQ(Winmsg({"post", kCaption, "WM_CLOSE"})->ExitCode(), 0);
    ASSERT_TRUE(idle->WaitForEnd(10s));
    EXPECT_EQ(idle->ExitCode(), seal::kExitSealed) << "nothing was run";
}

TEST_F(MeskerStartupTest, RunAndCloseWithoutAPathRunsTheEmptyJobAndEnds)
{
    const auto started = std::chrono::steady_clock::now();
    auto run = Mesker({"/MORVA", "/ARUN", "/ADEL"});
    ASSERT_TRUE(run->WaitForEnd(20s));
    EXPECT_EQ(run->ExitCode(), 0);
    // Even an empty job keeps the usual timing: one second before the run and three before the
    // close make at least four.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_EQ(run->Err(), "");
}

// Started without a display and without a platform, Mesker runs offscreen, says so in one line
// and runs its job unattended as ever.
TEST_F(MeskerStartupTest, WithoutADisplayItRunsOffscreen)
{
    const std::string a = MakeFile(dir, "a.avi", 4000);
    testing_support::Command command;
    // The fixture's constructor has set QT_QPA_PLATFORM for the programs it starts, which would
    // hide this case; env takes it and both display variables away before Mesker starts.
    command.argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", MESKER_BINARY,
                    "/MORVA", "/ARUN", "/ADEL", dir.File("*.avi")};
    testing_support::Program run(command);
    ASSERT_TRUE(run.WaitForEnd(20s)) << run.Err();
    EXPECT_EQ(run.ExitCode(), 0);
    // The whole error text is compared, so a second line, such as one from Qt, would fail the
    // test.
    EXPECT_EQ(run.Err(), "Mesker: no display (DISPLAY and WAYLAND_DISPLAY are not set): running offscreen, as with "
                         "QT_QPA_PLATFORM=offscreen\n");
    // The trailer is 56 bytes, so a sealed file of 4000 measures 4056; one left unsealed or sealed
    // twice would have another length.
    EXPECT_EQ(testing_support::ReadAll(a).size(), 4000u + 56u);
}
