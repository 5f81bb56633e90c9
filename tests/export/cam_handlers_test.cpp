// The camera handlers through the export window's messages, headless: a recording made through
// exchange files, what each failure leaves behind, malformed requests, the disk guard and
// camera indices outside the table.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "export/avi_cvrt_inst.h"
#include "framework/file.h"
#include "tests/export/export_window_fixture.h"
#include "tests/support/hostile_names.h"
#include "tests/support/other_process.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace avi_check;
using namespace cam_requests;
using namespace std::string_literals;
using export_testing::ExportWindowTest;

namespace {

// The box texts the tests compare with. The first appears when an exchange file cannot be opened,
// whether it is absent or held by another program; the second when creating the recording fails.
const std::string kNotFound = "an unnamed file was not found.";
const std::string kInternal = "Internal application error.";

}  // namespace

TEST_F(ExportWindowTest, ARecordingThroughExchangeFilesHoldsEveryFrameAndCaption)
{
    ASSERT_TRUE(Open(3, "camera3.avi"));
    std::vector<int32_t> frameResults;
    // Captions follow frames 0 and 4, so their packets must carry the times 0 and 4 when the
    // finished file is probed.
    for (int n = 0; n < 6; ++n) {
        BITMAPINFOHEADER h = camrelay::DefaultFrameFormat();
        // At 320 pixels of 24 bits a row takes 960 bytes, and 240 rows make 230400, the size the
        // header would otherwise state.
        if (n == 2) h.biSizeImage = 0;  // the size then comes from the rows
        Put(3, FrameRequest(h, SceneFrame(n, 320, 240)));
        Send(WM_CAM_WRITE, 3, CAM_WRITE_FRAME);
        // Result is empty when the file holds no answer, so this has to pass before the value is
        // read.
        ASSERT_TRUE(Result(3)) << n;
        EXPECT_GT(*Result(3), 0) << n;
        frameResults.push_back(*Result(3));
        if (n == 0) {
            EXPECT_EQ(Text(3, ""), 1);  // the zero byte alone
        }
        if (n == 4) {
            EXPECT_EQ(Text(3, "hello"), 6);
        }
    }
    Send(WM_CAM_CLOSE, 3);
    EXPECT_EQ(dlg->m_pCameras[3], nullptr);
    EXPECT_TRUE(boxes.boxes.empty());

    const std::string avi = dir.File("camera3.avi");
    EXPECT_EQ(DecodeErrors(avi), "");
    const std::vector<Packet> video = ProbePackets(avi, "v");
    ASSERT_EQ(video.size(), 6u);
    // The numbers handed back during the recording are checked against the finished file, frame by
    // frame.
    for (size_t n = 0; n < video.size(); ++n) EXPECT_EQ(video[n].size, frameResults[n]) << "the result is the stored size";
    std::vector<long long> captionTimes;
    for (const Packet& p : ProbePackets(avi, "s")) captionTimes.push_back(p.pts);
    EXPECT_EQ(captionTimes, (std::vector<long long>{0, 4}));
    // The s suffix keeps the zero bytes. As a plain literal, "\0" would turn into an empty string
    // and the caption's one stored byte would be lost from the comparison.
    EXPECT_EQ(ProbeTextPackets(avi), (std::vector<std::string>{"\0"s, "hello\0"s}));
}

TEST_F(ExportWindowTest, AnOpenRequestForASlotInUseIsNotEvenRead)
{
    ASSERT_TRUE(Open(0, "first.avi"));
    // Kept to compare later: the same pointer shows that the camera was neither closed nor opened
    // anew.
    AAviCvrtInst* camera = dlg->m_pCameras[0];
    ASSERT_GT(Frame(0, 0).value_or(0), 0);
    Put(0, OpenRequest("second.avi"));
    {
        // Held by another program: reading it would fail with a box.
        testing_support::OtherProcessHolding holder(Exchange(0), CFile::modeRead);
        ASSERT_TRUE(holder.opened());
        Send(WM_CAM_OPEN, 0);
    }
    EXPECT_EQ(dlg->m_pCameras[0], camera);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("second.avi")));
    ASSERT_GT(Frame(0, 1).value_or(0), 0);  // the first file goes on
    Send(WM_CAM_CLOSE, 0);
    // Frames from before and after the ignored request are in the same file, so the recording was
    // not started over.
    EXPECT_EQ(ProbePackets(dir.File("first.avi"), "v").size(), 2u);
}

TEST_F(ExportWindowTest, AnOpenRequestWhoseFileIsMissingOrHeldOpenIsReportedAndOpensNothing)
{
    // Missing.
    Send(WM_CAM_OPEN, 5);
    // Held open by another program.
    Put(6, OpenRequest("six.avi"));
    {
        testing_support::OtherProcessHolding holder(Exchange(6), CFile::modeRead);
        ASSERT_TRUE(holder.opened());
        Send(WM_CAM_OPEN, 6);
    }
    // The absent file and the held one give the same text, one box for each request, in the order
    // sent.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kNotFound, kNotFound}));
    // The mask removes the button bits from the box type and leaves the icon to compare.
    for (const auto& box : boxes.boxes) EXPECT_EQ(box.type & MB_ICONMASK, UINT(MB_ICONSTOP));
    EXPECT_EQ(dlg->m_pCameras[5], nullptr);
    EXPECT_EQ(dlg->m_pCameras[6], nullptr);
    EXPECT_FALSE(std::filesystem::exists(Exchange(5))) << "nothing creates an exchange file";
    // Read after the holder has let go; while it held the file, this check itself could have
    // failed.
    EXPECT_EQ(Held(6), OpenRequest("six.avi"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("six.avi")));
}

TEST_F(ExportWindowTest, AFailedCreationStaysInTheSlotAndEachFrameRequestTriesAgain)
{
    // A folder that does not exist, and an empty request (an empty path).
    for (const std::string& path : {"missing/cam.avi"s, ""s}) {
        SCOPED_TRACE(path);
        // The box list is compared as a whole, so what the previous path left in it has to go
        // first.
        boxes.boxes.clear();
        Put(1, OpenRequest(path));
        Send(WM_CAM_OPEN, 1);
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kInternal}));
        AAviCvrtInst* camera = dlg->m_pCameras[1];
        ASSERT_NE(camera, nullptr) << "the partly open writer stays";
        // The writer keeps the path but no file, and that is what a later frame request needs in
        // order to try the creation again.
        EXPECT_EQ(camera->m_pFile, nullptr);
        EXPECT_EQ(camera->m_strAviPath, path);
        EXPECT_EQ(Held(1), OpenRequest(path)) << "read, not written";

        // A later frame request creates again and fails the same way: no result, no disk guard
        // (drive C is low, so a guard that ran would close the camera).
        freeBytesOnC = 0;
        const int guardsBefore = guardRuns;
        const Bytes request = FrameRequest(camrelay::DefaultFrameFormat(), SceneFrame(0, 320, 240));
        Put(1, request);
        Send(WM_CAM_WRITE, 1, CAM_WRITE_FRAME);
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kInternal, kInternal}));
        // The request is still complete, so a controller finds no result, as opposed to the result
        // 0 of a write that was tried and failed.
        EXPECT_EQ(Held(1), request);
        EXPECT_EQ(guardRuns, guardsBefore);
        EXPECT_EQ(dlg->m_pCameras[1], camera);
        // Back to 1 TiB, far above the guard's limit. The cast comes first because shifting a
        // 32-bit 1 by 40 places is undefined.
        freeBytesOnC = uint64_t(1) << 40;
        // A failed writer still occupies its slot, and an open request for a slot in use is
        // ignored. Without this close the second path would not be tried.
        Send(WM_CAM_CLOSE, 1);
        EXPECT_EQ(dlg->m_pCameras[1], nullptr);
    }
}

TEST_F(ExportWindowTest, WithoutTheCodecTheWriterStaysAndItsWritesReportNothing)
{
    // An empty list leaves the library without a compressor, so the file gets created but its
    // compressed stream does not. The variable is removed straight after Open, before any check,
    // so that no other test inherits it.
    setenv("VFW_INSTALLED_COMPRESSORS", "", 1);
    const bool opened = Open(2, "nocodec.avi");
    unsetenv("VFW_INSTALLED_COMPRESSORS");
    EXPECT_FALSE(opened);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kInternal}));
    AAviCvrtInst* camera = dlg->m_pCameras[2];
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->m_pFile, nullptr);
    EXPECT_EQ(camera->m_pCompressed, nullptr);

    // The file is open, so no creation is tried again; the write fails, its zero is written
    // back and the guard runs.
    const int guardsBefore = guardRuns;
    // Zero here is an answer written into the exchange file. A writer without a file, as in the
    // test before, leaves the request unanswered instead.
    EXPECT_EQ(Frame(2, 0), 0);
    EXPECT_EQ(Text(2, "caption"), 0);
    EXPECT_EQ(guardRuns, guardsBefore + 2);
    // The one box came from Open; the two failed writes add none.
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(dlg->m_pCameras[2], camera);
}

TEST_F(ExportWindowTest, AWriteForAClosedCameraLeavesItsExchangeFileAsWritten)
{
    const Bytes frame = FrameRequest(camrelay::DefaultFrameFormat(), SceneFrame(0, 320, 240));
    Put(7, frame);
    Send(WM_CAM_WRITE, 7, CAM_WRITE_FRAME);
    EXPECT_EQ(Held(7), frame);
    Put(7, TextRequest("abcd"));
    Send(WM_CAM_WRITE, 7, CAM_WRITE_TEXT);
    EXPECT_EQ(Held(7), TextRequest("abcd")) << "the first four bytes read back are the request's own N";

    // Open, but the exchange file is missing: nothing is created.
    ASSERT_TRUE(Open(8, "eight.avi"));
    std::filesystem::remove(Exchange(8));
    Send(WM_CAM_WRITE, 8, CAM_WRITE_FRAME);
    EXPECT_FALSE(std::filesystem::exists(Exchange(8)));
    // Two writes went to the closed camera and one to a camera without an exchange file. None of
    // them stored anything, yet each one is counted.
    EXPECT_EQ(guardRuns, 3) << "the guard runs after every write request";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ExportWindowTest, AWriteWhoseExchangeFileIsHeldOpenIsReportedAndChangesNothing)
{
    ASSERT_TRUE(Open(4, "four.avi"));
    const Bytes request = FrameRequest(camrelay::DefaultFrameFormat(), SceneFrame(0, 320, 240));
    Put(4, request);
    freeBytesOnC = 0;  // a guard that ran would close the camera
    {
        testing_support::OtherProcessHolding holder(Exchange(4), CFile::modeRead);
        ASSERT_TRUE(holder.opened());
        Send(WM_CAM_WRITE, 4, CAM_WRITE_FRAME);
    }
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kNotFound}));
    EXPECT_EQ(Held(4), request);
    // A held file ends the request before the guard, unlike a missing file or a closed camera,
    // where the guard still runs.
    EXPECT_EQ(guardRuns, 0);
    ASSERT_NE(dlg->m_pCameras[4], nullptr);
    // The camera stays open with nothing stored, so the controller can send the same request
    // again.
    EXPECT_EQ(VideoFrames(4), 0);
}

TEST_F(ExportWindowTest, AFrameTheLibraryRefusesGetsResultZeroAndTheCameraGoesOn)
{
    ASSERT_TRUE(Open(9, "nine.avi"));
    // 8 bits, 321 x 10: ten rows of 324 bytes, fewer than the camera's 320 x 240 x 24 frames.
    BITMAPINFOHEADER h = vfw_test::Bitmap(321, 10, 8);
    // With 0 the size is computed as 324 x 10 = 3240, just what the request carries. The request
    // is thus well formed, and the refusal comes from the library rather than from the size
    // checks.
    h.biSizeImage = 0;
    Put(9, FrameRequest(h, std::vector<uint8_t>(3240, 0x55)));
    Send(WM_CAM_WRITE, 9, CAM_WRITE_FRAME);
    EXPECT_EQ(Result(9), 0);
    EXPECT_EQ(VideoFrames(9), 0);
    EXPECT_EQ(guardRuns, 1);
    // A frame in the camera's own format is stored right afterwards, so the refusal left the
    // stream usable.
    EXPECT_GT(Frame(9, 0).value_or(0), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ExportWindowTest, AnUnknownRequestKindWritesFourZeroBytesAndNothingElse)
{
    ASSERT_TRUE(Open(10, "ten.avi"));
    ASSERT_GT(Frame(10, 0).value_or(0), 0);
    for (LPARAM kind : {LPARAM(2), LPARAM(-1)}) {
        Put(10, TextRequest("not a caption"));
        Send(WM_CAM_WRITE, 10, kind);
        // The file is cut down to the result: nothing of the longer request remains behind the
        // four zeros. The parentheses matter, as braces would make the two bytes 4 and 0.
        EXPECT_EQ(Held(10), Bytes(4, 0)) << kind;
    }
    EXPECT_EQ(VideoFrames(10), 1);
    EXPECT_EQ(TextSamples(10), 0);
    // One run for the stored frame and one for each of the two unknown kinds.
    EXPECT_EQ(guardRuns, 3);
}

namespace {

// `content` is the exchange file's complete content, put in place as it is, so a case can break
// off in the middle of a header or a length.
struct Malformed {
    const char* name;
    LPARAM kind;
    Bytes content;
};

// GoogleTest finds this by argument lookup and prints the case's name, where it would otherwise
// dump the struct's raw bytes.
void PrintTo(const Malformed& c, std::ostream* out)
{
    *out << c.name;
}

// Only height and stated size vary. Width and depth stay at their defaults, so a row is 960 bytes
// in the cases below.
BITMAPINFOHEADER HeaderWith(LONG height, DWORD sizeImage)
{
    BITMAPINFOHEADER h = camrelay::DefaultFrameFormat();
    h.biHeight = height;
    h.biSizeImage = sizeImage;
    return h;
}

// Works on its own copy of the bytes. resize would also lengthen a short input with zeros; here it
// only cuts.
Bytes Truncated(Bytes b, size_t size)
{
    b.resize(size);
    return b;
}

class MalformedRequestTest : public ExportWindowTest, public testing::WithParamInterface<Malformed> {};

}  // namespace

TEST_P(MalformedRequestTest, WritesNothingToTheFileAndResultZero)
{
    ASSERT_TRUE(Open(11, "eleven.avi"));
    // A good frame comes first, so the count of 1 below means that the refused request added
    // nothing, and not that the camera could not record at all.
    ASSERT_GT(Frame(11, 0).value_or(0), 0);
    Put(11, GetParam().content);
    Send(WM_CAM_WRITE, 11, GetParam().kind);
    // The request is answered with 0 instead of being left as it was, so the controller can tell a
    // refused write from a camera that is not open.
    EXPECT_EQ(Result(11), 0);
    EXPECT_EQ(VideoFrames(11), 1);
    EXPECT_EQ(TextSamples(11), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_GT(Frame(11, 1).value_or(0), 0) << "the service goes on";
}

// Each case breaks one limit. The header is 40 bytes, so 39 is one short; a frame stated as 230400
// bytes carries 230399; a height of -240 gives 960 x -240 = -230400 although all the bytes are
// there; 0x80000000 turns negative when read as a signed number. For text, three bytes cannot hold
// the 4-byte length, "abc" is stated as 4, and INT32_MAX would overflow a 32-bit sum once the 4
// bytes of the length are added.
INSTANTIATE_TEST_SUITE_P(
    Requests, MalformedRequestTest,
    testing::Values(
        Malformed{"FrameShorterThanItsHeader", CAM_WRITE_FRAME, Truncated(HeaderBytes(HeaderWith(240, 0)), 39)},
        Malformed{"FrameSizeBeyondTheFile", CAM_WRITE_FRAME,
                  FrameRequest(HeaderWith(240, 230400), std::vector<uint8_t>(230399))},
        Malformed{"ComputedSizeBeyondTheFile", CAM_WRITE_FRAME,
                  FrameRequest(HeaderWith(240, 0), std::vector<uint8_t>(1000))},
        Malformed{"NegativeComputedSize", CAM_WRITE_FRAME,
                  FrameRequest(HeaderWith(-240, 0), std::vector<uint8_t>(230400))},
        Malformed{"NegativeSizeImage", CAM_WRITE_FRAME,
                  FrameRequest(HeaderWith(240, 0x80000000u), std::vector<uint8_t>(230400))},
        Malformed{"HugeHeaderOfATinyFile", CAM_WRITE_FRAME, HeaderBytes(HeaderWith(240, 0x7FFFFFFFu))},
        Malformed{"TextShorterThanItsLength", CAM_WRITE_TEXT, Bytes{5, 0, 0}},
        Malformed{"NegativeTextLength", CAM_WRITE_TEXT, TextRequest("abc", -1)},
        Malformed{"TextLengthBeyondTheFile", CAM_WRITE_TEXT, TextRequest("abc", 4)},
        Malformed{"HugeTextLength", CAM_WRITE_TEXT, TextRequest("abc", INT32_MAX)}),
    [](const auto& test) { return std::string(test.param.name); });

namespace {

// `known` tells whether the query for free space succeeds, and `closes` is what the guard must
// then do.
struct GuardCase {
    const char* name;
    uint64_t freeBytes;
    bool known;
    bool closes;
};

void PrintTo(const GuardCase& c, std::ostream* out)
{
    *out << c.name;
}

class DiskGuardTest : public ExportWindowTest, public testing::WithParamInterface<GuardCase> {};

}  // namespace

TEST_P(DiskGuardTest, ClosesTheCameraAfterTheWriteOnceDriveCHoldsTwentyMegabytesOrLess)
{
    ASSERT_TRUE(Open(12, "twelve.avi"));
    ASSERT_TRUE(Open(13, "thirteen.avi"));
    // Stored while there is still room, so the second frame is the first write that meets the
    // case's free space.
    ASSERT_GT(Frame(12, 0).value_or(0), 0);
    freeBytesOnC = GetParam().freeBytes;
    spaceKnown = GetParam().known;
    const std::optional<int32_t> last = Frame(12, 1);
    ASSERT_GT(last.value_or(0), 0) << "the result is written before the guard closes";
    // Holds in both directions: the slot has to be empty in the closing cases and still filled in
    // the others.
    EXPECT_EQ(dlg->m_pCameras[12] == nullptr, GetParam().closes);
    EXPECT_NE(dlg->m_pCameras[13], nullptr) << "only the camera named by the message";
    if (GetParam().closes) {
        // The guard's close has to finish the file just as an ordinary close does, so the
        // recording is probed and decoded without any further message.
        const std::vector<Packet> video = ProbePackets(dir.File("twelve.avi"), "v");
        ASSERT_EQ(video.size(), 2u) << "the frame of the closing write is in the finished file";
        EXPECT_EQ(video[1].size, *last);
        EXPECT_EQ(DecodeErrors(dir.File("twelve.avi")), "");
    }
}

// 20 x 1024 x 1024 = 20971520 bytes still closes, and one byte more does not. The last case also
// has 0 free bytes and differs from "Nothing" only in the failed query, so unknown space must not
// be taken for a full drive.
INSTANTIATE_TEST_SUITE_P(Space, DiskGuardTest,
                         testing::Values(GuardCase{"ExactlyTwentyMegabytes", 20971520, true, true},
                                         GuardCase{"OneByteMore", 20971521, true, false},
                                         GuardCase{"Nothing", 0, true, true},
                                         GuardCase{"QueryFails", 0, false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ExportWindowTest, MessagesForCamerasOutsideTheTableAreIgnored)
{
    // No space is left, so a guard that ran for one of these numbers would have a reason to act.
    freeBytesOnC = 0;
    // 32 is the first number past the table. 0xFFFFFFFF becomes -1 when narrowed to a signed
    // 32-bit number, which would get past a check of the upper limit alone; its two file names are
    // 4294967295.tmp and -1.tmp.
    for (WPARAM index : {WPARAM(32), WPARAM(0xFFFFFFFFu), WPARAM(1000)}) {
        SCOPED_TRACE(index);
        // The names the request would use, holding an open request.
        for (const std::string& name : {std::to_string(index), std::to_string(int32_t(index))})
            testing_support::WriteAll(dir.File(name + ".tmp"), OpenRequest("outside.avi"));
        Send(WM_CAM_OPEN, index);
        Send(WM_CAM_WRITE, index, CAM_WRITE_FRAME);
        Send(WM_CAM_CLOSE, index);
        for (const std::string& name : {std::to_string(index), std::to_string(int32_t(index))})
            EXPECT_EQ(testing_support::ReadAll(dir.File(name + ".tmp")), OpenRequest("outside.avi"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("outside.avi")));
    // The index is rejected ahead of everything else; a closed camera inside the table would still
    // have had its guard run.
    EXPECT_EQ(guardRuns, 0);
    EXPECT_TRUE(boxes.boxes.empty());
    for (AAviCvrtInst* camera : dlg->m_pCameras) EXPECT_EQ(camera, nullptr);
}

namespace {

// An exchange file that someone other than Camrelay's user could have rewritten since the
// controller closed it.
struct ForeignExchange {
    const char* name;
    bool otherOwner;
    mode_t mode;
};

// Owner and write bits are separate grounds. With 0644 nobody but the owner can write, but that
// owner is not Camrelay's user; in the last two cases the owner is right and one extra write bit
// is enough.
const ForeignExchange kForeignExchanges[] = {
    {"AnotherUsersWritableByItsOwnerAlone", true, 0644},
    {"AnotherUsersWritableByAll", true, 0666},
    {"TheUsersOwnWritableByItsGroup", false, 0664},
    {"TheUsersOwnWritableByOthers", false, 0602},
};

// Runs as each case's owner and mode over an exchange file that is otherwise valid, so only those
// two can be the reason for leaving it alone.
class ForeignExchangeTest : public ExportWindowTest, public testing::WithParamInterface<ForeignExchange> {
protected:
    // Puts `bytes` into camera n's exchange file and hands the file over as the case says.
    void PutForeign(int nCamera, const cam_requests::Bytes& bytes)
    {
        // Written first, while the file still belongs to the test. A failed ASSERT below leaves
        // this helper only, and the calling test goes on.
        Put(nCamera, bytes);
        const std::string file = Exchange(nCamera);
        ASSERT_EQ(::chmod(file.c_str(), GetParam().mode), 0);
        if (GetParam().otherOwner) {
            ASSERT_EQ(::chown(file.c_str(), testing_support::OtherUser(), testing_support::OtherUser()), 0);
        }
    }
    // Content alone would not be enough: a file deleted and written again with the same bytes
    // would pass, but its owner or mode could give it away.
    void ExpectUntouched(int nCamera, const cam_requests::Bytes& bytes, const std::string& what)
    {
        struct stat st {};
        ASSERT_EQ(::stat(Exchange(nCamera).c_str(), &st), 0);
        EXPECT_EQ(Held(nCamera), bytes) << what;
        EXPECT_EQ(st.st_mode & 07777, GetParam().mode) << what;
        EXPECT_EQ(st.st_uid, GetParam().otherOwner ? testing_support::OtherUser() : ::geteuid()) << what;
    }
};

}  // namespace

TEST_P(ForeignExchangeTest, IsNeitherReadNorWrittenAsForAClosedCamera)
{
    if (GetParam().otherOwner && ::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    // Camera 0 records through a file of its own first. The later counts of 1 then stand for this
    // frame, and the planted requests are aimed at an open camera.
    ASSERT_TRUE(Open(0, "cam0.avi"));
    ASSERT_GT(Frame(0, 0).value_or(0), 0);

    // An open request: the slot stays empty and nothing is created.
    const cam_requests::Bytes open = cam_requests::OpenRequest("planted.avi");
    PutForeign(1, open);
    Send(WM_CAM_OPEN, 1);
    EXPECT_EQ(dlg->m_pCameras[1], nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.File("planted.avi")));
    ExpectUntouched(1, open, "open request");

    // All three would have an effect in a file of the user's own: a stored frame, a stored
    // caption, and four zero bytes for the unknown kind.
    const struct {
        const char* what;
        cam_requests::Bytes bytes;
        LPARAM kind;
    } writes[] = {
        {"frame", cam_requests::FrameRequest(camrelay::DefaultFrameFormat(), avi_check::SceneFrame(1, 320, 240)),
         CAM_WRITE_FRAME},
        {"caption", cam_requests::TextRequest("planted"), CAM_WRITE_TEXT},
        {"unknown kind", cam_requests::TextRequest("planted"), 2},
    };
    for (const auto& write : writes) {
        // Starts from a new file. Writing into the one already handed over would keep its owner
        // and mode from the turn before.
        std::filesystem::remove(Exchange(0));
        PutForeign(0, write.bytes);
        const int guardsBefore = guardRuns;
        Send(WM_CAM_WRITE, 0, write.kind);
        ExpectUntouched(0, write.bytes, write.what);
        EXPECT_EQ(guardRuns, guardsBefore + 1) << write.what << ": the disk guard runs as for a closed camera";
    }
    EXPECT_EQ(VideoFrames(0), 1);
    EXPECT_EQ(TextSamples(0), 0);
    // The program's own count of stored frames has to agree with the file: just the frame from the
    // start.
    EXPECT_EQ(dlg->m_nFramesStored, 1u);
    EXPECT_TRUE(boxes.boxes.empty());

    // The controller's own file again: the camera goes on.
    std::filesystem::remove(Exchange(0));
    EXPECT_GT(Frame(0, 2).value_or(0), 0);
    // The frame from the start and this one, with nothing from the planted requests between them.
    EXPECT_EQ(VideoFrames(0), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignExchangeTest, testing::ValuesIn(kForeignExchanges),
                         [](const auto& test) { return std::string(test.param.name); });
