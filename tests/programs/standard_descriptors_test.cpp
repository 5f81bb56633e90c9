// Every program started with its standard descriptors closed, as another program may start it:
// strace follows it, and from the moment it has looked at descriptor 0 no descriptor 0, 1 or 2
// is handed to anything but /dev/null, so no file it seals, records, reads or exchanges becomes
// its standard input, output or error. What the loader and the sanitizers' runtime open before
// that look must be closed again by then. The work itself still comes out right.
#include <camrelay/client.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/win32/window_transport.h"
#include "platform/win32/window_messages.h"
#include "tests/export/camrelay_process.h"
#include "tests/seal_ui/mesker_harness.h"
#include "tests/seal_ui/private_folders.h"
#include "tests/support/program.h"
#include "tests/vfw/avi_check.h"

using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

const char* const kTraced =
    "trace=execve,open,openat,openat2,creat,socket,socketpair,accept,accept4,eventfd2,pipe,pipe2,memfd_create,"
    "timerfd_create,signalfd4,epoll_create1,inotify_init1,dup,dup2,dup3,fcntl,close";

// The calls among those traced that hand out a new descriptor (fcntl only with F_DUPFD).
bool HandsOutDescriptor(const std::string& call, const std::string& line)
{
    if (call == "execve" || call == "close") return false;
    if (call == "fcntl") return line.find("F_DUPFD") != std::string::npos;
    return true;
}

struct Traced {
    std::string call, line;
    long result = -1;
    std::vector<long> handedOut;  // the descriptors the call made
};

// One line of `strace -ff`: "openat(AT_FDCWD, \"x\", O_RDONLY) = 3", "pipe2([4, 5], 0) = 0".
std::optional<Traced> Parse(const std::string& line)
{
    static const std::regex form(R"(^([a-z0-9_]+)\((.*)\)\s+=\s+(-?[0-9]+).*$)");
    static const std::regex pair(R"(^[a-z0-9_]+\((?:[^\[]*)\[([0-9]+), ([0-9]+)\].*)");
    std::smatch m;
    if (!std::regex_match(line, m, form)) return std::nullopt;
    Traced c{m[1], line, std::stol(m[3]), {}};
    if (c.call == "pipe" || c.call == "pipe2" || c.call == "socketpair") {
        if (c.result == 0 && std::regex_match(line, m, pair)) c.handedOut = {std::stol(m[1]), std::stol(m[2])};
    } else if (c.result >= 0 && HandsOutDescriptor(c.call, line)) {
        c.handedOut = {c.result};
    }
    return c;
}

bool OpensANamedFile(const std::string& call)
{
    return call == "open" || call == "openat" || call == "openat2" || call == "creat";
}

bool FromTheLoader(const std::string& line)
{
    for (const char* place : {"\"/etc/ld.so.cache\"", "\"/lib/", "\"/usr/lib/"})
        if (line.find(place) != std::string::npos) return true;
    return false;
}

// What went wrong in one process's (thread's) trace; `main` is the program's first thread.
std::vector<std::string> Violations(const std::vector<Traced>& calls, bool main, const std::string& program)
{
    std::vector<std::string> wrong;
    bool started = !main, looked = !main;
    std::set<long> borrowed;         // descriptors 0-2 taken before the look and not closed yet
    std::vector<std::string> early;  // what took them, beside the libraries being loaded
    std::set<long> released;         // descriptors 0-2 the program closed after its look
    for (const Traced& c : calls) {
        if (!started) {
            started = c.result == 0 && c.line.rfind("execve(\"" + program + "\"", 0) == 0;
            continue;
        }
        if (!looked && c.call == "fcntl" && c.line.rfind("fcntl(0, F_GETFD)", 0) == 0) {
            looked = true;
            for (long fd : borrowed) wrong.push_back("descriptor " + std::to_string(fd) + " was still taken when the program looked");
            continue;
        }
        if (c.call == "close" && c.result == 0) {
            const long fd = std::stol(c.line.substr(6));
            borrowed.erase(fd);
            if (looked && fd <= 2) released.insert(fd);
            continue;
        }
        if (c.line.find("\"/dev/null\"") != std::string::npos) continue;
        for (long fd : c.handedOut) {
            if (fd > 2) continue;
            // One the program closed itself at its end (sealcheck closes its standard output to
            // see the write fail) may go to a sanitizer's pipe, but not to a named file.
            if (looked && released.count(fd) && !OpensANamedFile(c.call)) continue;
            if (looked) {
                wrong.push_back(c.line);
            } else {
                borrowed.insert(fd);
                if (!FromTheLoader(c.line)) early.push_back(c.line);
            }
        }
    }
    if (main && !started) wrong.push_back("the program was not started");
    if (main && started && !looked) {
        wrong.push_back("the program never looked at its standard descriptors");
        wrong.insert(wrong.end(), early.begin(), early.end());
    }
    return wrong;
}

// The traced program's violations, from the files `strace -ff -o prefix` wrote: one a thread or
// process, the program's first thread being the one that started it.
std::vector<std::string> TraceViolations(const std::string& prefix, const std::string& program)
{
    std::vector<std::string> wrong;
    const std::filesystem::path folder = std::filesystem::path(prefix).parent_path();
    const std::string stem = std::filesystem::path(prefix).filename().string() + ".";
    size_t starts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem, 0) != 0) continue;
        std::vector<Traced> calls;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (auto c = Parse(line)) calls.push_back(*c);
        const bool main = !calls.empty() && calls.front().call == "execve";
        starts += main;
        for (const std::string& w : Violations(calls, main, program)) wrong.push_back(name + ": " + w);
    }
    if (starts != 1) wrong.push_back(std::to_string(starts) + " traces start the program");
    return wrong;
}

// `closed` are the descriptors the program starts without.
testing_support::Command UnderStrace(const std::string& prefix, const std::string& closed, const std::string& program,
                                const std::vector<std::string>& args)
{
    testing_support::Command command;

    command.argv = {"strace", "-ff", "-qq", "-s", "256", "-e", kTraced, "-o", prefix, "sh", "-c"};
    std::string script = "exec";
    for (char fd : closed) script += std::string(" ") + fd + "<&-";
    command.argv.push_back(script + " \"$0\" \"$@\"");
    command.argv.push_back(program);
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    // The leak checker cannot run under ptrace.
    command.environment = {{"QT_QPA_PLATFORM", "offscreen"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    return command;
}

bool StraceWorks()
{
    testing_support::Command probe;

    probe.argv = {"strace", "-qq", "-o", "/dev/null", "true"};
    return testing_support::RunProgram(probe, 20s).exitCode == 0;
}

class StandardDescriptorsTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    }

    // Runs the program to its end under strace with `closed` closed; its violations.
    std::vector<std::string> RunClosed(const std::string& closed, const std::string& program,
                                       const std::vector<std::string>& args)
    {
        const std::string prefix = traces.File("trace-" + std::to_string(++runs));
        testing_support::Program run(UnderStrace(prefix, closed, program, args));
        EXPECT_TRUE(run.Started());
        EXPECT_TRUE(run.WaitForEnd(120s)) << program;
        return TraceViolations(prefix, program);
    }

    mesker_testing::PrivateFolders folders;
    TempDir dir, traces;
    int runs = 0;
};

std::string Joined(const std::vector<std::string>& lines)
{
    std::ostringstream out;
    for (const auto& l : lines) out << l << "\n";
    return out.str();
}

}  // namespace

TEST_F(StandardDescriptorsTest, SealcheckSealsThroughItsOwnDescriptorWhicheverStandardOnesAreClosed)
{
    for (const std::string closed : {"2", "012"}) {
        const std::string file = mesker_testing::MakeFile(dir, "clip" + closed + ".avi", 50000);
        const auto original = testing_support::ReadAll(file);
        // The second name is missing: its message is written while nothing else is open.
        EXPECT_EQ(Joined(RunClosed(closed, SEALCHECK_BINARY, {"--seal", "--any-file", file, dir.File("missing.avi")})), "") << closed;
        EXPECT_TRUE(mesker_testing::SealedOnceOver(file, original)) << closed;
    }
}

TEST_F(StandardDescriptorsTest, MeskerSealsAndClosesWithNoStandardDescriptor)
{
    const std::string file = mesker_testing::MakeFile(dir, "clip.avi", 50000);
    const auto original = testing_support::ReadAll(file);
    EXPECT_EQ(Joined(RunClosed("012", MESKER_BINARY, {"/MORVA", "/ARUN", "/ADEL", file})), "");
    EXPECT_TRUE(mesker_testing::SealedOnceOver(file, original));
}

TEST_F(StandardDescriptorsTest, TheToolsRunWithNoStandardDescriptor)
{
    std::filesystem::create_directories(dir.path() / "station");
    std::filesystem::create_directories(dir.path() / "out");
    export_testing::CamrelayProcess camrelay(dir.File("station"), traces.File("boxes.txt"));
    ASSERT_TRUE(camrelay.Connect());
    EXPECT_EQ(Joined(RunClosed("012", WINMSG_BINARY, {"send", "Camrelay", "WM_CAM_CLOSE", "5"})), "");
    EXPECT_EQ(Joined(RunClosed("012", CAMFEED_BINARY, {"--cameras", "2", "--seconds", "0.5", dir.File("station"),
                                                         dir.File("out")})),
              "");
    const std::string avi = dir.File("out/cam1.avi");
    EXPECT_EQ(avi_check::ProbePackets(avi, "v").size(), 5u);
    EXPECT_EQ(Joined(RunClosed("012", CAMCAPTIONS_BINARY, {avi})), "");
    const std::string mkv = dir.File("out/cam1.mkv");
    EXPECT_EQ(Joined(RunClosed("012", CAMEXPORT_BINARY, {avi, mkv})), "");
    EXPECT_EQ(avi_check::ProbePackets(mkv, "v").size(), 5u);
    EXPECT_TRUE(camrelay.Send(WM_CLOSE));
}

TEST_F(StandardDescriptorsTest, CamrelayRecordsWithNoStandardDescriptor)
{
    std::filesystem::create_directories(dir.path() / "station");
    const std::string prefix = traces.File("camrelay");
    testing_support::Command command = UnderStrace(prefix, "012", CAMRELAY_BINARY, {});
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path() / "station");
    testing_support::Program run(command);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(run.Started());

    camrelay::Client client(dir.File("station"));
    bool found = false;
    for (int i = 0; i < 300 && !(found = bool(client.Find())); ++i) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(found) << "Camrelay's window did not come up";
    const std::string avi = dir.File("cam0.avi");
    ASSERT_TRUE(client.Open(0, avi));
    const std::vector<uint8_t> grey(camrelay::kFrameImageBytes, 0x80);
    for (int n = 0; n < 3; ++n) EXPECT_GT(client.WriteFrame(0, grey.data(), grey.size()).bytesStored, 0);
    EXPECT_TRUE(client.WriteCaption(0, "hello"));
    EXPECT_TRUE(client.Close(0));
    const auto window = win32::FindWindowByCaption("Camrelay");
    ASSERT_TRUE(window);
    EXPECT_TRUE(win32::PostWindowMessage(*window, {WM_CLOSE, 0, 0}));
    ASSERT_TRUE(run.WaitForEnd(60s));

    EXPECT_EQ(Joined(TraceViolations(prefix, CAMRELAY_BINARY)), "");
    EXPECT_EQ(avi_check::DecodeErrors(avi), "");
    EXPECT_EQ(avi_check::ProbePackets(avi, "v").size(), 3u);
}
