// The real program driven as a controlling application drives it: exchange files in its
// current directory and messages through the client library; every AVI file judged by ffprobe
// and ffmpeg. Also its ends by a close request and by SIGTERM, a drive C that really fills up,
// and a process of another user that must not reach it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "export/cam_protocol.h"
#include "tests/export/cam_requests.h"
#include "tests/export/camrelay_process.h"
#include "tests/export/side_by_side.h"
#include "tests/support/hostile_names.h"
#include "tests/support/program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmpfs.h"
#include "tests/vfw/avi_check.h"
#include "tests/win32/raw_window_socket.h"
#include "tests/win32/served_host.h"

using namespace avi_check;
using namespace cam_requests;
using export_testing::CamrelayProcess;
using testing_support::TempDir;

namespace {

// What ffprobe, ffmpeg and the RIFF walker say about one camera file.
struct Recording {
    std::string path;
    std::string video;  // "codec,width,height,rate,frames" of the video stream
    std::vector<int> frameSizes;
    std::vector<long long> captionTimes;
    std::vector<std::string> captions;
    std::string decodeErrors;
    std::string layoutProblem;
    bool indexed = false;
};

// The outside programs that judge one file: its streams and packets, its captions, a decode.
std::vector<std::vector<std::string>> JudgingCommands(const std::string& path)
{
    // JudgeAll relies on there being three commands in this order: streams and packets, then
    // captions, then the decode.
    return {{"ffprobe", "-v", "error", "-show_entries",
             "stream=codec_name,width,height,r_frame_rate,nb_frames:packet=stream_index,pts,size", "-of", "csv=p=0",
             path},
            {"ffprobe", "-v", "error", "-select_streams", "s", "-show_entries", "packet=data", "-show_data", path},
            {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"}};
}

// Sorts ffprobe's lines by their first field. "0,3,1234" is a packet of stream 0 and gives the
// frame size 1234; "1,3,14" is a packet of stream 1 and gives the caption time 3. A line that
// starts otherwise describes a stream, and the first of these is kept as the video.
Recording Judged(const std::string& path, const ToolResult& probe, const ToolResult& captions,
                 const ToolResult& decode)
{
    Recording r;
    r.path = path;
    std::istringstream lines(probe.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("0,", 0) == 0) {
            r.frameSizes.push_back(std::stoi(line.substr(line.rfind(',') + 1)));
        } else if (line.rfind("1,", 0) == 0) {
            // In "1,3,14" the last comma is at position 3, so one character from position 2 is
            // taken: the "3".
            r.captionTimes.push_back(std::stoll(line.substr(2, line.rfind(',') - 2)));
        } else if (r.video.empty()) {
            r.video = line;  // the first stream's entry: the video
        }
    }
    r.captions = ParseTextPackets(captions.out);
    // This stays empty only when ffmpeg printed nothing and also ended with 0, so one comparison
    // with "" covers both.
    r.decodeErrors = decode.err + decode.out + (decode.exitCode == 0 ? "" : "exit code " + std::to_string(decode.exitCode));
    RiffFile file(path);
    r.layoutProblem = file.Problem();
    // A file without a readable top-level chunk counts as not indexed instead of reaching for an
    // element that is not there.
    r.indexed = !file.Top().empty() && file.Top()[0].Find("idx1");
    return r;
}

// Judges the files side by side.
std::vector<Recording> JudgeAll(const std::vector<std::string>& paths, const std::string& scratch)
{
    std::vector<std::vector<std::string>> commands;
    for (const std::string& path : paths)
        for (auto& command : JudgingCommands(path)) commands.push_back(std::move(command));
    const std::vector<ToolResult> results = export_testing::RunSideBySide(commands, scratch);
    std::vector<Recording> recordings;
    // The commands lie flat in one list, three to a file: the second file's results are at 3, 4
    // and 5.
    for (size_t i = 0; i < paths.size(); ++i)
        recordings.push_back(Judged(paths[i], results[3 * i], results[3 * i + 1], results[3 * i + 2]));
    return recordings;
}

// Each test gets its own window folder, its own current directory for the service and a separate
// folder for logs. The helpers write a request to the camera's exchange file, send the message
// that makes the service read it, and take the answer from the same file.
class CamrelayProgramTest : public testing::Test {
protected:
    std::string Exchange(int nCamera) const { return work.File(std::to_string(nCamera) + ".tmp"); }
    std::string ErrorLog() const { return logs.File("stderr.txt"); }
    // The boxes the service shows come out as lines on its standard error, so an empty string
    // means that no failure was reported.
    std::string Boxes() const
    {
        const Bytes b = testing_support::ReadAll(ErrorLog());
        return std::string(b.begin(), b.end());
    }
    // A failed connection is recorded but does not stop the test here, since a fatal assertion
    // cannot leave a function that returns a value. Send then returns false, and the caller's own
    // assertions end the test.
    std::unique_ptr<CamrelayProcess> Start(const std::map<std::string, std::string>& environment = {})
    {
        auto program = std::make_unique<CamrelayProcess>(work.path().string(), ErrorLog(), environment);
        EXPECT_TRUE(program->Connect()) << Boxes();
        return program;
    }

    // True means that the message was answered, not that the file was opened: a path in a missing
    // folder gives true as well.
    bool Open(CamrelayProcess& program, int nCamera, const std::string& path)
    {
        testing_support::WriteAll(Exchange(nCamera), OpenRequest(path));
        return program.Send(WM_CAM_OPEN, nCamera);
    }
    // The request must be written anew for each frame, because the service puts its result into
    // the same file. A nullopt from the failed send means that no answer came at all.
    std::optional<int32_t> Frame(CamrelayProcess& program, int nCamera, int n)
    {
        testing_support::WriteAll(Exchange(nCamera),
                                  FrameRequest(camrelay::DefaultFrameFormat(), SceneFrame(n, 320, 240)));
        if (!program.Send(WM_CAM_WRITE, nCamera, CAM_WRITE_FRAME)) return std::nullopt;
        return ResultIn(Exchange(nCamera));
    }
    // `length` overrides the length stated in the request, so that a test can send one that does
    // not fit the text, such as -1.
    std::optional<int32_t> Text(CamrelayProcess& program, int nCamera, const std::string& text,
                                std::optional<int32_t> length = std::nullopt)
    {
        testing_support::WriteAll(Exchange(nCamera), TextRequest(text, length));
        if (!program.Send(WM_CAM_WRITE, nCamera, CAM_WRITE_TEXT)) return std::nullopt;
        return ResultIn(Exchange(nCamera));
    }

    // Judges a finished camera file: 10 frames a second at 320 x 240, `frames` frames that all
    // decode, and the index written at the end.
    static void ExpectFinishedRecording(const Recording& r, size_t frames)
    {
        SCOPED_TRACE(r.path);
        // For 8 frames this is "mpeg4,320,240,10/1,8". The count in that line comes from the
        // stream's header; the sizes below are counted from the packets themselves, so a wrong
        // header count shows up.
        EXPECT_EQ(r.video, "mpeg4,320,240,10/1," + std::to_string(frames));
        EXPECT_EQ(r.frameSizes.size(), frames);
        EXPECT_EQ(r.decodeErrors, "");
        EXPECT_EQ(r.layoutProblem, "");
        EXPECT_TRUE(r.indexed);
    }
    Recording Judge(const std::string& path) const { return JudgeAll({path}, logs.path().string()).at(0); }
    void ExpectFinishedRecording(const std::string& path, size_t frames) const
    {
        ExpectFinishedRecording(Judge(path), frames);
    }

    // The service is found by its window's caption, which services of other tests share; a runtime
    // folder of its own keeps them apart.
    testing_support::PrivateRuntimeFolder runtime;
    TempDir work;
    // Kept apart from `work`, so that the error log and the judging tools' output do not land
    // among the exchange files and recordings.
    TempDir logs;
};

}  // namespace

// Interleaves all 32 cameras frame by frame, so that a service that mixed up their state would put
// sizes or captions into the wrong file.
TEST_F(CamrelayProgramTest, ThirtyTwoCamerasAreRecordedWithTheirCaptions)
{
    constexpr int kFrames = 8;
    auto program = Start();
    for (int cam = 0; cam < 32; ++cam) ASSERT_TRUE(Open(*program, cam, "cam" + std::to_string(cam) + ".avi"));
    std::vector<std::vector<int32_t>> sizes(32);
    for (int n = 0; n < kFrames; ++n)
        for (int cam = 0; cam < 32; ++cam) {
            // The scene number is shifted by the camera: at n = 2 camera 0 gets scene 2 and camera
            // 5 gets scene 7, so neighbouring files do not hold the same pictures.
            const std::optional<int32_t> written = Frame(*program, cam, n + cam);
            ASSERT_GT(written.value_or(0), 0) << cam << " " << n;
            sizes[cam].push_back(*written);
            // Of the frames 0 to 7 this picks 0, 3 and 6, which are also the caption times
            // expected below: a caption sent after frame n carries the time n.
            if (n % 3 == 0) {
                const std::string caption = "cam " + std::to_string(cam) + " frame " + std::to_string(n);
                // The answer counts the terminating zero: "cam 0 frame 0" has 13 characters and is
                // answered with 14.
                ASSERT_EQ(Text(*program, cam, caption), int32_t(caption.size() + 1));
            }
        }
    for (int cam = 0; cam < 32; ++cam) ASSERT_TRUE(program->Send(WM_CAM_CLOSE, cam));
    ASSERT_TRUE(program->Send(WM_CLOSE));
    EXPECT_EQ(program->WaitForExit(), 0);
    EXPECT_EQ(Boxes(), "") << "no failure was reported";

    std::vector<std::string> paths;
    for (int cam = 0; cam < 32; ++cam) paths.push_back(work.File("cam" + std::to_string(cam) + ".avi"));
    // The service has ended by now, so the indexes are written; 32 files make 96 commands.
    const std::vector<Recording> judged = JudgeAll(paths, logs.path().string());
    for (int cam = 0; cam < 32; ++cam) {
        const Recording& r = judged[cam];
        ExpectFinishedRecording(r, kFrames);
        // The size answered for each frame must be the size of its packet in the file.
        EXPECT_EQ(r.frameSizes, (std::vector<int>(sizes[cam].begin(), sizes[cam].end()))) << cam;
        EXPECT_EQ(r.captionTimes, (std::vector<long long>{0, 3, 6})) << cam;
        std::vector<std::string> captions;
        // The terminating zero is stored with the text, so the expected caption needs it too.
        for (int n : {0, 3, 6})
            captions.push_back("cam " + std::to_string(cam) + " frame " + std::to_string(n) + std::string(1, '\0'));
        EXPECT_EQ(r.captions, captions);
    }
}

TEST_F(CamrelayProgramTest, FailuresAreShownInBoxesCaptionedCamrelayAndTheServiceGoesOn)
{
    auto program = Start();
    // Send still returns true: a failed request is answered like any other, and the failure shows
    // only in the log.
    ASSERT_TRUE(program->Send(WM_CAM_OPEN, 5));  // no exchange file
    ASSERT_TRUE(Open(*program, 6, "no/such/folder/cam.avi"));
    ASSERT_TRUE(Open(*program, 7, "seven.avi"));
    ASSERT_GT(Frame(*program, 7, 0).value_or(0), 0);
    ASSERT_TRUE(program->Send(WM_CLOSE));
    EXPECT_EQ(program->WaitForExit(), 0);
    // The whole log is compared, so the lines must come in the order of the requests, the missing
    // exchange file first and the missing folder second, and camera 7 must have added nothing.
    EXPECT_EQ(Boxes(), "[Camrelay] an unnamed file was not found.\n[Camrelay] Internal application error.\n");
    ExpectFinishedRecording(work.File("seven.avi"), 1);
}

// A pipe in place of an exchange file and another user's link in place of a recording: the
// service neither blocks nor writes through the link, and goes on serving.
TEST_F(CamrelayProgramTest, APipeAndAPlantedLinkNeitherHangTheServiceNorAreWrittenThrough)
{
    const std::string precious = work.File("precious.cfg");
    testing_support::WriteAll(precious, {'c', 'f', 'g'});
    if (auto why = testing_support::PlantForeignLink(precious, work.File("cam1.avi")); !why.empty())
        GTEST_SKIP() << why;
    // Opening a pipe for reading normally blocks until somebody opens it for writing, and here
    // nobody does. A service that waited would leave the next message unanswered.
    ASSERT_TRUE(testing_support::MakeFifo(Exchange(0)));
    testing_support::HangGuard guard{60};
    auto program = Start();
    ASSERT_TRUE(program->Send(WM_CAM_OPEN, 0));
    ASSERT_TRUE(Open(*program, 1, "cam1.avi"));
    // Camera 2 is an ordinary one; its recording shows that the service still works after both bad
    // requests.
    ASSERT_TRUE(Open(*program, 2, "cam2.avi"));
    ASSERT_GT(Frame(*program, 2, 0).value_or(0), 0);
    ASSERT_TRUE(program->Send(WM_CLOSE));
    EXPECT_EQ(program->WaitForExit(), 0);
    // The pipe is reported like a missing exchange file, the link like a recording that could not
    // be created.
    EXPECT_EQ(Boxes(), "[Camrelay] an unnamed file was not found.\n[Camrelay] Internal application error.\n");
    EXPECT_EQ(testing_support::ReadAll(precious), (std::vector<unsigned char>{'c', 'f', 'g'}));
    ExpectFinishedRecording(work.File("cam2.avi"), 1);
}

namespace {

// One way to end the service: SIGTERM when `signal` is set, otherwise WM_CLOSE. The name becomes
// part of the test's name.
struct Ending {
    const char* name;
    bool signal;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Ending; without it a failure would print the raw bytes of the struct.
void PrintTo(const Ending& c, std::ostream* out)
{
    *out << c.name;
}

class EndingTest : public CamrelayProgramTest, public testing::WithParamInterface<Ending> {};

}  // namespace

// Neither camera is closed by the test, so the index found in both files can only come from the
// way the service ends.
TEST_P(EndingTest, FinishesTheOpenFilesAndEnds)
{
    auto program = Start();
    ASSERT_TRUE(Open(*program, 3, "cam3.avi"));
    ASSERT_TRUE(Open(*program, 17, "cam17.avi"));
    for (int n = 0; n < 5; ++n)
        for (int cam : {3, 17}) ASSERT_GT(Frame(*program, cam, n).value_or(0), 0);
    if (GetParam().signal)
        program->Signal(SIGTERM);
    else
        ASSERT_TRUE(program->Send(WM_CLOSE));
    // For SIGTERM the 0 also shows that the signal was handled: a process killed by it has no exit
    // status, and WaitForExit would return nullopt.
    EXPECT_EQ(program->WaitForExit(), 0);
    ExpectFinishedRecording(work.File("cam3.avi"), 5);
    ExpectFinishedRecording(work.File("cam17.avi"), 5);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingTest,
                         testing::Values(Ending{"CloseRequest", false}, Ending{"Sigterm", true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Fills a small file system until just over 20 MB are free, then records until the camera is
// closed. The last accepted frame is the one that crossed the limit, and it must be in the
// finished file.
TEST_F(CamrelayProgramTest, ACameraIsClosedAfterTheWriteThatFillsDriveCToTwentyMegabytes)
{
    const std::string drive = work.File("c");
    std::filesystem::create_directory(drive);
    if (auto why = testing_support::MountTmpfs(drive, 24 << 20); !why.empty()) GTEST_SKIP() << why;
    // Unmounts on every way out, including a failed assertion. It is declared before the program
    // and therefore destroyed after it, when the service no longer holds files on the drive.
    struct Unmount {
        std::string dir;
        ~Unmount() { testing_support::UnmountTmpfs(dir); }
    } unmount{drive};
    // Leave a little more than 20 MB free.
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(drive.c_str(), &fs), 0);
    // f_bavail counts units of f_frsize, so the product is in bytes.
    const uint64_t freeBytes = uint64_t(fs.f_bavail) * fs.f_frsize;
    const uint64_t margin = 200 << 10;
    ASSERT_GT(freeBytes, (20u << 20) + margin);
    // With 24 MB free, 25165824 bytes, the filler takes 25165824 - 20971520 - 204800 = 3989504
    // bytes and leaves the limit plus 200 KB.
    testing_support::WriteAll(drive + "/filler", Bytes(freeBytes - (20u << 20) - margin, 1));

    auto program = Start({{"PLATFORM_DRIVE_C", drive}});
    ASSERT_TRUE(Open(*program, 0, drive + "/cam0.avi"));
    std::vector<int32_t> stored;
    bool closed = false;
    // The 200 KB margin has to be used up within 200 frames, so they must take more than about 1
    // KB each on average; otherwise the assertion after the loop fails.
    for (int n = 0; n < 200 && !closed; ++n) {
        const std::optional<int32_t> written = Frame(*program, 0, n);
        ASSERT_GT(written.value_or(0), 0) << n;
        stored.push_back(*written);
        // A malformed text request changes no file; an open camera answers it with 0, a closed
        // one leaves the request (N = -1) as it was.
        closed = Text(*program, 0, "", -1) == -1;
    }
    ASSERT_TRUE(closed) << "drive C never ran low";
    ASSERT_GT(stored.size(), 1u) << "the first frame already crossed: the filler is too large";
    ASSERT_EQ(::statvfs(drive.c_str(), &fs), 0);
    // Together with the check for more than one stored frame this places the closing: not before
    // the limit was reached, and not at the first frame.
    EXPECT_LE(uint64_t(fs.f_bavail) * fs.f_frsize, 20u << 20);
    ASSERT_TRUE(program->Send(WM_CLOSE));
    EXPECT_EQ(program->WaitForExit(), 0);

    const std::string copy = work.File("cam0.avi");
    // Copied only after the service has ended, so that the copy includes the index.
    std::filesystem::copy_file(drive + "/cam0.avi", copy);
    const Recording r = Judge(copy);
    ExpectFinishedRecording(r, stored.size());
    EXPECT_EQ(r.frameSizes, (std::vector<int>(stored.begin(), stored.end()))) << "the frame that crossed is in the file";
}

namespace {

// These values travel as the exit status of the forked child. The test accepts kRefused alone, so
// a silent service or a failed change of user is not taken for a refusal.
enum ChildResult { kRefused = 10, kLibraryTookForeignWindow = 11, kNoSetuid = 12, kAnswered = 13, kSilent = 14 };

// In the forked child, as user `uid`: tries the client library, then a raw send of
// WM_CAM_OPEN for camera 0.
int IntrudeAs(uid_t uid, const win32::WindowAddress& window)
{
    // The group has to change first: once setuid has given up root, setgid to a foreign group is
    // no longer permitted.
    if (::setgid(uid) != 0 || ::setuid(uid) != 0) return kNoSetuid;
    // The library has to turn down another user's window by itself; a connection here is a failure
    // even before a message is sent.
    if (win32::WindowConnection::Open(window, 1000)) return kLibraryTookForeignWindow;
    win32::UniqueFd fd = testing_support::RawConnect(window.socketPath);
    if (!fd.Valid()) return kRefused;
    const auto frame = testing_support::SendFrame(WM_CAM_OPEN);
    // Without MSG_NOSIGNAL a socket already closed by the service could end the child by SIGPIPE,
    // and the parent would see no exit status.
    if (::send(fd.Get(), frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size())) return kRefused;
    // A closed connection counts as a refusal, five seconds without an answer do not.
    switch (testing_support::AwaitAnswer(fd.Get(), 5000)) {
    case testing_support::Answer::kReply:
        return kAnswered;
    case testing_support::Answer::kClosed:
        return kRefused;
    case testing_support::Answer::kSilent:
        break;
    }
    return kSilent;
}

}  // namespace

TEST_F(CamrelayProgramTest, AnotherUsersProcessCannotReachTheWindow)
{
    if (::geteuid() != 0) GTEST_SKIP() << "running a client under another uid needs root";
    auto program = Start();
    // A valid request lies ready, so a service that obeyed the intruder's message would create
    // intruder.avi.
    testing_support::WriteAll(Exchange(0), OpenRequest("intruder.avi"));
    // Folders and socket open to everyone, so that only the peer check stands in the way.
    ASSERT_EQ(::chmod(runtime.folder().path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(runtime.RuntimePath().c_str(), 0711), 0);
    // On Linux, connecting to a socket file needs write permission on it, which 0666 gives to
    // everyone.
    ASSERT_EQ(::chmod(program->Address().socketPath.c_str(), 0666), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave by _exit: returning would continue the test in a second process and run
    // the destructors that clean up the parent's folders.
    if (child == 0) ::_exit(IntrudeAs(65534, program->Address()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kRefused);
    EXPECT_FALSE(std::filesystem::exists(work.File("intruder.avi")));

    // The same request file now works for the service's own user, so the file was missing before
    // because of the refusal and not because of a bad request.
    ASSERT_TRUE(program->Send(WM_CAM_OPEN, 0)) << "its own user is still served";
    EXPECT_TRUE(std::filesystem::exists(work.File("intruder.avi")));
    ASSERT_TRUE(program->Send(WM_CLOSE));
    EXPECT_EQ(program->WaitForExit(), 0);
}

// Started without a display and without a platform, the service runs offscreen, says so in one
// line and serves as ever.
TEST_F(CamrelayProgramTest, WithoutADisplayItRunsOffscreen)
{
    testing_support::Command command;
    // CamrelayProcess cannot be used here, since it sets QT_QPA_PLATFORM itself. env removes the
    // three variables, changes to the folder and then runs the program in its own place.
    command.argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", "-C", work.path().string(),
                    CAMRELAY_BINARY};
    testing_support::Program program(command);
    std::optional<win32::WindowAddress> window;
    // At most 500 waits of 20 ms, ten seconds in all, and fewer when the program has already
    // ended.
    for (int i = 0; i < 500 && !window && program.Running(); ++i) {
        window = win32::FindWindowByCaption("Camrelay");
        if (!window) ::usleep(20000);
    }
    ASSERT_TRUE(window) << program.Err();
    auto connection = win32::WindowConnection::Open(*window, 5000);
    ASSERT_TRUE(connection);
    LRESULT result = 0;
    testing_support::WriteAll(Exchange(0), OpenRequest("cam0.avi"));
    ASSERT_TRUE(connection->Send({WM_CAM_OPEN, 0, 0}, &result, 30000));
    testing_support::WriteAll(Exchange(0), FrameRequest(camrelay::DefaultFrameFormat(), SceneFrame(0, 320, 240)));
    ASSERT_TRUE(connection->Send({WM_CAM_WRITE, 0, CAM_WRITE_FRAME}, &result, 30000));
    ASSERT_TRUE(connection->Send({WM_CLOSE, 0, 0}, &result, 30000));
    connection.reset();
    ASSERT_TRUE(program.WaitForEnd(std::chrono::seconds(10)));
    EXPECT_EQ(program.ExitCode(), 0);
    // The whole error output is compared, so the line must appear exactly once and no failure box
    // beside it.
    EXPECT_EQ(program.Err(), "Camrelay: no display (DISPLAY and WAYLAND_DISPLAY are not set): running offscreen, as "
                             "with QT_QPA_PLATFORM=offscreen\n");
    ExpectFinishedRecording(work.File("cam0.avi"), 1);
}
