// The client library as a controlling application uses it: the real Camrelay in a folder of
// the test's, results read back, files judged by ffprobe; and every refusal with its reason.
#include <camrelay/client.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "export/cam_protocol.h"
#include "tests/export/cam_requests.h"
#include "tests/export/camrelay_process.h"
#include "tests/support/shared_station.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/win32/served_host.h"

namespace {

using testing_support::TempDir;

// The installed header carries the numbers the export window is built with.
static_assert(camrelay::WM_CAM_OPEN == ::WM_CAM_OPEN && camrelay::WM_CAM_WRITE == ::WM_CAM_WRITE &&
              camrelay::WM_CAM_CLOSE == ::WM_CAM_CLOSE);
// The leading :: picks the export side's constant over the client header's, so a value that drifts
// in either header stops the build instead of reaching the window as a different message or
// request kind.
static_assert(camrelay::CAM_WRITE_FRAME == ::CAM_WRITE_FRAME && camrelay::CAM_WRITE_TEXT == ::CAM_WRITE_TEXT);
// The client refuses a camera number by itself, before it looks for the window. Its limit has to
// equal the window's table size, or it would pass on numbers that the window ignores without an
// answer in the file.
static_assert(camrelay::kCameraCount == camrelay::kCameraSlots);

// One whole image in the default frame format with 0x80 in each byte. WriteFrame checks the length
// it is given against this size; a buffer one byte shorter is a bad request.
std::vector<uint8_t> Grey()
{
    return std::vector<uint8_t>(camrelay::kFrameImageBytes, 0x80);
}

// Gives each test two folders: `station` holds the exchange files and recordings, `logs` the text
// of message boxes and files that must stay out of the way. Keeping them apart lets a test compare
// the station folder's whole content, down to finding it empty.
class ClientTest : public testing::Test {
protected:
    // The caller has to keep the returned pointer for as long as it needs the program. A failed
    // connection is only recorded with EXPECT, because ASSERT returns without a value and cannot
    // be used in a function that has a result; the test then goes on and fails at its first
    // request.
    std::unique_ptr<export_testing::CamrelayProcess> Start()
    {
        auto program = std::make_unique<export_testing::CamrelayProcess>(station.path().string(), logs.File("boxes.txt"));
        EXPECT_TRUE(program->Connect());
        return program;
    }
    // The program runs as a process of its own, so its boxes can be seen only through the log file
    // it was started with. An empty string stands for a run without any box.
    std::string Boxes() const
    {
        const auto b = testing_support::ReadAll(logs.File("boxes.txt"));
        return std::string(b.begin(), b.end());
    }

    // Declared first, so it is set up before the other members and taken down after them.
    testing_support::PrivateRuntimeFolder runtime;
    TempDir station;
    TempDir logs;
};

TEST_F(ClientTest, RecordsFramesAndCaptionsAndReadsBackWhatWasStored)
{
    auto program = Start();
    camrelay::Client client(station.path().string());
    ASSERT_TRUE(client.Open(2, "two.avi"));
    const auto grey = Grey();
    const camrelay::Result first = client.WriteFrame(2, grey.data(), grey.size());
    ASSERT_TRUE(first) << first.message;
    EXPECT_GT(first.bytesStored, 0);
    // A stored caption includes its closing zero byte: five letters and the zero make 6, and the
    // empty caption still stores 1.
    EXPECT_EQ(client.WriteCaption(2, "hello").bytesStored, 6);
    EXPECT_EQ(client.WriteCaption(2, "").bytesStored, 1);
    const camrelay::Result second = client.WriteFrame(2, grey.data(), grey.size());
    ASSERT_TRUE(second) << second.message;
    ASSERT_TRUE(client.Close(2));

    // Probed only after Close, which finishes the file. Each frame is one packet, so the packet
    // sizes can be compared one to one with the results that the client handed back.
    const auto video = avi_check::ProbePackets(station.File("two.avi"), "v");
    ASSERT_EQ(video.size(), 2u);
    EXPECT_EQ(video[0].size, first.bytesStored) << "the result is the frame's stored size";
    EXPECT_EQ(video[1].size, second.bytesStored);
    // One packet of 7 bytes: the 6 of "hello" with its zero, then the single zero of the empty
    // caption. The zeros are appended as characters because a plain literal would end at the first
    // one.
    EXPECT_EQ(avi_check::ProbeTextPackets(station.File("two.avi")),
              (std::vector<std::string>{std::string("hello") + '\0' + '\0'}))
        << "both captions follow the first frame, so they share its sample";
    EXPECT_EQ(Boxes(), "");
}

TEST_F(ClientTest, AWriteForACameraThatIsNotOpenGivesNoResultAndLeavesTheRequestAsTheWindowExpectsIt)
{
    auto program = Start();
    camrelay::Client client(station.path().string());
    auto grey = Grey();
    // Marks the start of the image. In a buffer of equal bytes, an image written one byte too
    // early or too late would be harder to tell from the right one.
    grey[0] = 7;
    const camrelay::Result r = client.WriteFrame(4, grey.data(), grey.size());
    EXPECT_EQ(r.error, camrelay::Error::kNoResult);
    EXPECT_NE(r.message.find("camera 4"), std::string::npos) << r.message;
    // Unanswered, the request is still in the file: byte for byte what the export side builds.
    const std::vector<uint8_t> image(grey.begin(), grey.end());
    EXPECT_EQ(testing_support::ReadAll(station.File("4.tmp")),
              cam_requests::FrameRequest(camrelay::DefaultFrameFormat(), image));
    // A text request starts with its own length, so the first four bytes of an unanswered file
    // look like a stored size. The client has to tell the two apart and report no result.
    EXPECT_EQ(client.WriteCaption(4, "abc").error, camrelay::Error::kNoResult);
    EXPECT_EQ(testing_support::ReadAll(station.File("4.tmp")), cam_requests::TextRequest("abc"));
}

// No program is started here, so the search for the window is what fails, for Find as well as for
// requests whose arguments are in order.
TEST_F(ClientTest, WithoutAWindowEveryRequestSaysSo)
{
    camrelay::Client client(station.path().string());
    const camrelay::Result found = client.Find();
    EXPECT_EQ(found.error, camrelay::Error::kNoWindow);
    EXPECT_NE(found.message.find("\"Camrelay\""), std::string::npos) << found.message;
    EXPECT_EQ(client.Open(0, "a.avi").error, camrelay::Error::kNoWindow);
    EXPECT_EQ(client.Close(0).error, camrelay::Error::kNoWindow);
}

TEST_F(ClientTest, AWindowThatDoesNotAnswerInTimeIsATimeoutAndTheNextRequestFindsItAgain)
{
    // Atomic because the handler reads it on the serving side while the test thread, which sits in
    // Close or sleeps, changes it.
    std::atomic<int> delayMs{1000};
    testing_support::ServedHost slow("Camrelay", [&](const win32::WindowMessage&, bool) -> LRESULT {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        return 0;
    });
    camrelay::Options options;
    // The three times have to stay in this order: the client gives up after 300 ms, the check
    // below allows 900, and the handler takes 1000. A client that waited for the handler would
    // therefore miss the limit.
    options.timeoutMs = 300;
    camrelay::Client client(station.path().string(), options);
    const auto start = std::chrono::steady_clock::now();
    const camrelay::Result r = client.Close(1);
    EXPECT_EQ(r.error, camrelay::Error::kTimeout) << r.message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    // The first handler call has already read its 1000 ms, so this affects the next request only.
    // The pause of 1200 ms outlasts that call, and the second Close meets an idle window.
    delayMs = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the slow handler returns
    EXPECT_TRUE(client.Close(1)) << "a fresh connection after the timeout";
}

TEST_F(ClientTest, AnExchangeFileThatCannotBeWrittenIsRefusedWithoutTouchingAnythingElse)
{
    auto program = Start();
    // A missing folder.
    camrelay::Client nowhere(station.File("missing"));
    // The program is running on the real station folder, so a window can be found and the folder
    // is the only obstacle.
    const camrelay::Result missing = nowhere.Open(0, "a.avi");
    EXPECT_EQ(missing.error, camrelay::Error::kNotWritable);
    EXPECT_NE(missing.message.find("missing/0.tmp"), std::string::npos) << missing.message;

    camrelay::Client client(station.path().string());
    // A planted link: its target stays as it was.
    testing_support::WriteAll(logs.File("precious"), {'k', 'e', 'e', 'p'});
    // Opening the name in the ordinary way would follow the link and overwrite `precious`, which
    // lies outside the station folder. Comparing its four bytes afterwards shows that the client
    // stopped before writing.
    std::filesystem::create_symlink(logs.File("precious"), station.File("1.tmp"));
    EXPECT_EQ(client.WriteCaption(1, "x").error, camrelay::Error::kNotWritable);
    EXPECT_EQ(testing_support::ReadAll(logs.File("precious")), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
    // A planted pipe: refused at once, nothing waits for a reader.
    ASSERT_EQ(::mkfifo(station.File("2.tmp").c_str(), 0600), 0);
    EXPECT_EQ(client.Open(2, "b.avi").error, camrelay::Error::kNotWritable);
    // A read-only file, also for root: Camrelay could not answer in it.
    testing_support::WriteAll(station.File("3.tmp"), {'r', 'o'});
    ::chmod(station.File("3.tmp").c_str(), 0444);
    // Root can open a file of mode 0444 for writing, so a successful open proves nothing here; the
    // refusal has to come from the permission bits themselves.
    EXPECT_EQ(client.Open(3, "c.avi").error, camrelay::Error::kNotWritable);
    EXPECT_EQ(testing_support::ReadAll(station.File("3.tmp")), (std::vector<unsigned char>{'r', 'o'}));
    EXPECT_EQ(Boxes(), "") << "no request reached the window";
}

TEST_F(ClientTest, RequestsThatDoNotFitAreRefusedBeforeAnythingIsWritten)
{
    // No program is started, so a request that passed the checks would end in kNoWindow.
    // kBadRequest thus also shows that the arguments are judged before the window is looked for.
    camrelay::Client client(station.path().string());
    const auto grey = Grey();
    EXPECT_EQ(client.Open(32, "a.avi").error, camrelay::Error::kBadRequest);
    EXPECT_EQ(client.Open(-1, "a.avi").error, camrelay::Error::kBadRequest);
    // 80 bytes are one too many for a path. The last check of this test takes the longest one that
    // fits, 75 letters and ".avi", which make 79.
    EXPECT_EQ(client.Open(0, std::string(80, 'a')).error, camrelay::Error::kBadRequest);
    EXPECT_EQ(client.Open(0, "").error, camrelay::Error::kBadRequest);
    // The explicit length keeps the zero byte and the b behind it. Without it the string would be
    // just "a", a valid name.
    EXPECT_EQ(client.Open(0, std::string("a\0b", 3)).error, camrelay::Error::kBadRequest);
    EXPECT_EQ(client.WriteFrame(0, grey.data(), grey.size() - 1).error, camrelay::Error::kBadRequest);
    EXPECT_EQ(client.WriteFrame(0, nullptr, grey.size()).error, camrelay::Error::kBadRequest);
    EXPECT_EQ(client.WriteCaption(32, "x").error, camrelay::Error::kBadRequest);
    // Refused requests must not even leave an empty exchange file behind.
    EXPECT_TRUE(std::filesystem::is_empty(station.path()));
    // 79 bytes still fit: the window is what is missing.
    EXPECT_EQ(client.Open(0, std::string(75, 'a') + ".avi").error, camrelay::Error::kNoWindow);
}

}  // namespace

namespace {

// The parameter is the way in which the link comes to belong to another user; the expectations are
// the same for each way.
class ClientSharedFolderTest : public testing::TestWithParam<testing_support::Planter> {};

TEST_P(ClientSharedFolderTest, AnExchangeFolderReplacedByAnotherUsersLinkTakesNoRequest)
{
    testing_support::SharedStation station;
    // Stands where the link will lead. Camera 0 meets an existing file that could be overwritten,
    // camera 1 a free name where a file could be created, so both kinds of damage would show.
    testing_support::WriteAll(station.Private("0.tmp"), {'m', 'i', 'n', 'e'});
    // Returns an empty string once the link is in place, otherwise the reason why this machine
    // cannot set it up, which becomes the skip message.
    if (auto why = station.ReplaceDay1ByLink(GetParam()); !why.empty()) GTEST_SKIP() << why;
    camrelay::Client client(station.Share("day1"));
    const camrelay::Result opened = client.Open(0, "a.avi");
    EXPECT_EQ(opened.error, camrelay::Error::kNotWritable);
    EXPECT_NE(opened.message.find("Permission denied"), std::string::npos) << opened.message;
    EXPECT_EQ(client.WriteCaption(1, "x").error, camrelay::Error::kNotWritable);
    EXPECT_EQ(testing_support::ReadAll(station.Private("0.tmp")), (std::vector<unsigned char>{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(std::filesystem::exists(station.Private("1.tmp")));
}

INSTANTIATE_TEST_SUITE_P(Planters, ClientSharedFolderTest,
                         testing::Values(testing_support::Planter::kChildAsOtherUser,
                                         testing_support::Planter::kLinkGivenToOtherUser));

}  // namespace

namespace {

TEST_F(ClientTest, ItsExchangeFilesAreWritableByItsUserAloneWhateverTheUmask)
{
    auto program = Start();
    camrelay::Client client(station.path().string());
    // With a umask of 0 the system takes no bits away from a new file, so the mode found below is
    // the one the client asked for. The program was started earlier and keeps its own umask. The
    // old value is restored before the first ASSERT, since an early return would leave the change
    // to later tests.
    const mode_t previous = ::umask(0);
    const camrelay::Result opened = client.Open(0, "a.avi");
    const auto grey = Grey();
    const camrelay::Result frame = client.WriteFrame(0, grey.data(), grey.size());
    ::umask(previous);
    ASSERT_TRUE(opened) << opened.message;
    ASSERT_TRUE(frame) << frame.message;
    struct stat st {};
    ASSERT_EQ(::stat(station.File("0.tmp").c_str(), &st), 0);
    // The mask drops the file type, which st_mode also carries, and keeps the permission bits with
    // the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(client.Close(0));
}

// What another user, or a careless umask, left in the station folder.
TEST_F(ClientTest, AnExchangeFileOthersMayWriteIsRefusedSayingWhose)
{
    auto program = Start();
    camrelay::Client client(station.path().string());
    // Ownership is judged before the mode: the other user's 0666 file is reported by its owner,
    // and a 0600 file is refused although nobody but that owner can write it. Files of the user's
    // own are refused for a single write bit, the group's in 0664 or the others' in 0606.
    const struct {
        bool otherOwner;
        mode_t mode;
        std::string said;
    } cases[] = {
        {true, 0666, "belongs to user nobody (65534)"},
        {true, 0600, "belongs to user nobody (65534)"},
        {false, 0664, "is writable by its group (mode 0664)"},
        {false, 0606, "is writable by others (mode 0606)"},
    };
    const std::vector<unsigned char> planted{'c', 'a', 'm', '.', 'a', 'v', 'i'};
    int camera = 0;
    for (const auto& c : cases) {
        // A skipped case does not advance `camera`, so the next one simply takes the free number.
        if (c.otherOwner && ::geteuid() != 0) continue;  // giving a file away needs root
        const std::string file = station.File(std::to_string(camera) + ".tmp");
        testing_support::WriteAll(file, planted);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        // Both calls are made while the list is built, before the loop body runs, so open and
        // caption requests meet the same planted file.
        for (const camrelay::Result& r : {client.Open(camera, "mine.avi"), client.WriteCaption(camera, "x")}) {
            EXPECT_EQ(r.error, camrelay::Error::kNotWritable) << c.said;
            EXPECT_NE(r.message.find(file + " " + c.said), std::string::npos) << r.message;
        }
        EXPECT_EQ(testing_support::ReadAll(file), planted) << c.said;
        ++camera;
    }
    EXPECT_FALSE(std::filesystem::exists(station.File("mine.avi")));
    EXPECT_EQ(Boxes(), "") << "no request reached the window";
}

// Another user takes the exchange file's name while Camrelay handles the message.
TEST(ClientReplacedExchangeTest, AFileReplacedWhileTheWindowHandlesARequestIsAFailureNamingWhose)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    testing_support::PrivateRuntimeFolder runtime;
    TempDir station;
    // Renaming keeps the file that the client wrote and puts a new one, owned by someone else,
    // under its name. Its four bytes read as 16 in little-endian order, a believable stored size,
    // so a client that trusted the name would report it.
    auto replace = [&](int camera) {
        const std::string file = station.File(std::to_string(camera) + ".tmp");
        std::filesystem::rename(file, file + ".old");
        testing_support::WriteAll(file, {0x10, 0, 0, 0});
        EXPECT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    };
    // The swap happens inside the handler, after the client has written its request and before it
    // gets the answer, so a check made only before sending could not notice it.
    testing_support::ServedHost window("Camrelay", [&](const win32::WindowMessage& m, bool) -> LRESULT {
        replace(int(m.wParam));
        return 0;
    });
    camrelay::Client client(station.path().string());
    const camrelay::Result opened = client.Open(0, "a.avi");
    // The window did answer, yet the open counts as failed because the file under that name is no
    // longer the client's. A caption request, which expects a result from the file, reports the
    // same swap as kNoResult.
    EXPECT_EQ(opened.error, camrelay::Error::kNotWritable);
    EXPECT_NE(opened.message.find("replaced"), std::string::npos) << opened.message;
    EXPECT_NE(opened.message.find("belongs to user nobody (65534)"), std::string::npos) << opened.message;
    const camrelay::Result caption = client.WriteCaption(1, "x");
    EXPECT_EQ(caption.error, camrelay::Error::kNoResult);
    EXPECT_NE(caption.message.find("belongs to user nobody (65534)"), std::string::npos) << caption.message;
    EXPECT_EQ(caption.bytesStored, 0) << "the planted result is not taken";
}

}  // namespace
