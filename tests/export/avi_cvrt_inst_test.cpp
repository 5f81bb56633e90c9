// The camera writer: its file and streams as the export service sets them up, frames and
// captions at the right positions, and what failures leave behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "export/avi_cvrt_inst.h"
#include "export/avi_exception.h"
#include "framework/file.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace avi_check;
using testing_support::TempDir;

namespace {

// The frame format the export service opens every camera with.
BITMAPINFOHEADER DefaultFormat()
{
    return vfw_test::Bitmap(320, 240);
}

// Sets up the AVI library around each test and makes writers the way the export service holds
// them. The writers are plain pointers counted by reference: a test that takes one from NewWriter
// has to Release it, both to finish the file and to do so before TearDown closes the library.
class AviCvrtInstTest : public testing::Test {
protected:
    void SetUp() override { AVIFileInit(); }
    void TearDown() override { AVIFileExit(); }

    // A writer with its one reference, as the camera table holds it.
    AAviCvrtInst* NewWriter(const std::string& path)
    {
        auto* w = new AAviCvrtInst(3, path);
        // The count starts at 0, so without this the writer would have no reference for the test's
        // Release to give up.
        w->AddRef();
        return w;
    }

    // Writes scene n with the default header. The scene number only chooses the picture; the
    // writer counts positions by itself. The caller may leave out `written`, but WriteFrame is
    // still handed a valid pointer.
    static BOOL Frame(AAviCvrtInst* w, int n, LONG* written = nullptr)
    {
        LONG unused = 0;
        BITMAPINFOHEADER h = DefaultFormat();
        const std::vector<uint8_t> bits = SceneFrame(n, 320, 240);
        return w->WriteFrame(&h, bits.data(), written ? written : &unused);
    }

    static LONG Text(AAviCvrtInst* w, const std::string& text)
    {
        // No write stores -1 bytes, so a call that succeeded without setting the size would show
        // in the result.
        LONG written = -1;
        EXPECT_TRUE(w->WriteText(text.c_str(), int(text.size()), &written)) << text;
        return written;
    }

    TempDir dir;
};

// Runs Create and gives back the exception it raised, or null.
AAviException* CreateFailure(AAviCvrtInst* w, const BITMAPINFOHEADER& h)
{
    // The exception is thrown as a pointer to a heap object, in the MFC manner. It is handed on
    // undeleted, so the caller has to call Delete on it after looking at its fields.
    try {
        w->Create(&h);
    } catch (CException* e) {
        // Checked before the cast below, which would not notice another exception class.
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(AAviException)));
        return static_cast<AAviException*>(e);
    }
    return nullptr;
}

}  // namespace

TEST_F(AviCvrtInstTest, StartsEmptyAndCarriesItsClassNames)
{
    // Lives on the stack and is never given a reference, so Release must not be called on it.
    AAviCvrtInst w(7, "x.avi");
    EXPECT_STREQ(w.GetRuntimeClass()->m_lpszClassName, "AAviCvrtInst");
    EXPECT_TRUE(w.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(w.m_nCamera, 7);
    EXPECT_EQ(w.m_strAviPath, "x.avi");
    EXPECT_EQ(w.m_pFile, nullptr);
    EXPECT_EQ(w.m_pVideo, nullptr);
    EXPECT_EQ(w.m_pCompressed, nullptr);
    EXPECT_EQ(w.m_pText, nullptr);
    EXPECT_EQ(w.m_hrLast, 0);
    EXPECT_EQ(w.m_lLastFrame, 0);
    EXPECT_EQ(w.m_nRefs, 0);

    // Has to come from new: m_bAutoDelete is true, so Delete below frees the object itself.
    AAviException* e = new AAviException(1, AVIERR_FILEOPEN);
    EXPECT_STREQ(e->GetRuntimeClass()->m_lpszClassName, "AAviException");
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_TRUE(e->m_bAutoDelete);
    char text[16] = "x";
    EXPECT_FALSE(e->GetErrorMessage(text, sizeof text));  // it has no text of its own
    e->Delete();
}

TEST_F(AviCvrtInstTest, TheFileIsFinishedWhenTheLastReferenceGoes)
{
    const std::string path = dir.File("refs.avi");
    AAviCvrtInst* w = NewWriter(path);
    BITMAPINFOHEADER h = DefaultFormat();
    w->Create(&h);
    ASSERT_TRUE(Frame(w, 0));
    EXPECT_EQ(w->AddRef(), 2);
    EXPECT_EQ(w->Release(), 1);
    ASSERT_TRUE(Frame(w, 1));  // still alive and open
    // The index is written when the file is closed. Its absence here shows that giving up one of
    // two references left the recording open.
    EXPECT_FALSE(RiffFile(path).Top().at(0).Find("idx1"));
    EXPECT_EQ(w->Release(), 0);
    EXPECT_TRUE(RiffFile(path).Top().at(0).Find("idx1"));
    CFile seal;
    EXPECT_TRUE(seal.Open(path.c_str(), 0x22)) << "the recording no longer holds the file";
}

TEST_F(AviCvrtInstTest, ARecordingHoldsFramesAndCaptionsAtTheirPositions)
{
    const std::string path = dir.File("camera.avi");
    AAviCvrtInst* w = NewWriter(path);
    BITMAPINFOHEADER h = DefaultFormat();
    w->Create(&h);
    EXPECT_EQ(w->m_hrLast, AVIERR_OK);

    // Nine letters and the terminator make 10.
    EXPECT_EQ(Text(w, "early one"), 10);  // before any frame: position 0
    EXPECT_EQ(Text(w, "early two"), 10);
    std::vector<LONG> frameBytes;
    for (int n = 0; n < 40; ++n) {
        LONG written = 0;
        ASSERT_TRUE(Frame(w, n, &written));
        frameBytes.push_back(written);
        // One is the position of the newest frame and the other a count, so they differ by one:
        // after the first frame they are 0 and 1.
        EXPECT_EQ(w->m_lLastFrame, n);
        EXPECT_EQ(AVIStreamLength(w->m_pVideo), n + 1);
        if (n == 0) {
            EXPECT_EQ(Text(w, "zero"), 5);  // joins the texts written before the first frame
        }
        if (n == 5) {
            EXPECT_EQ(Text(w, ""), 1);  // a zero-length text is its terminator alone
        }
        if (n == 10) {
            // All three belong to frame 10, because the position only moves on with the next
            // frame. Each call reports its own 2 bytes, although the texts end up in one sample of
            // 6.
            for (const char* t : {"a", "b", "c"}) EXPECT_EQ(Text(w, t), 2);  // several before the next frame
        }
        if (n == 20) {
            EXPECT_EQ(Text(w, "twenty"), 7);
        }
    }
    // The file has to be finished before ffprobe and RiffFile read it below.
    EXPECT_EQ(w->Release(), 0);

    EXPECT_EQ(DecodeErrors(path), "");
    const auto streams = ProbeStreams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_type"), "video");
    EXPECT_EQ(streams[0].at("codec_name"), "mpeg4");
    EXPECT_EQ(streams[0].at("width"), "320");
    EXPECT_EQ(streams[0].at("height"), "240");
    EXPECT_EQ(streams[0].at("r_frame_rate"), "10/1");
    EXPECT_EQ(streams[0].at("nb_frames"), "40");
    EXPECT_EQ(streams[1].at("codec_type"), "subtitle");

    const std::vector<Packet> video = ProbePackets(path, "v");
    ASSERT_EQ(video.size(), 40u);
    for (int n = 0; n < 40; ++n) {
        // A key frame comes every 20 frames, so here frames 0 and 20 are the only ones.
        EXPECT_EQ(video[n].key, n % 20 == 0) << n;
        // The size WriteFrame reported is that of the compressed packet in the file, not of the
        // bitmap passed in.
        EXPECT_EQ(video[n].size, frameBytes[n]) << n;
    }
    std::vector<long long> times;
    for (const Packet& p : ProbePackets(path, "s")) times.push_back(p.pts);
    // Each caption at its frame's position; captions of one position share its sample.
    EXPECT_EQ(times, (std::vector<long long>{0, 5, 10, 20}));
    using namespace std::string_literals;
    // The first sample joins three texts: m_lLastFrame is 0 before any frame and also after the
    // first one, so "zero" lands where the two early texts are. The s suffix keeps the zero bytes
    // that a plain literal would lose.
    EXPECT_EQ(ProbeTextPackets(path), (std::vector<std::string>{"early one\0early two\0zero\0"s, "\0"s, "a\0b\0c\0"s,
                                                                "twenty\0"s}));

    RiffFile file(path);
    const std::vector<const Chunk*> strls = file.Top().at(0).Find("hdrl")->All("strl");
    ASSERT_EQ(strls.size(), 2u);
    const StreamHeaderFields v = ReadStreamHeader(file, *strls[0]->Find("strh"));
    EXPECT_EQ(v.type, "vids");
    // The stream header keeps this handler although ffprobe names the codec mpeg4 above. The two
    // come from different fields, so a change to one need not show in the other.
    EXPECT_EQ(v.handler, "IV50");
    EXPECT_EQ(v.scale, 1u);
    EXPECT_EQ(v.rate, 10u);
    EXPECT_EQ(v.length, 40u);
    // One uncompressed frame: 320 * 240 pixels of 3 bytes are 230400.
    EXPECT_EQ(v.suggestedBufferSize, 230400u);
    EXPECT_EQ((std::vector<int>{v.left, v.top, v.right, v.bottom}), (std::vector<int>{0, 0, 320, 240}));
    const StreamHeaderFields t = ReadStreamHeader(file, *strls[1]->Find("strh"));
    EXPECT_EQ(t.type, "txts");
    EXPECT_EQ(t.handler, "DRAW");
    EXPECT_EQ(t.scale, 1u);
    EXPECT_EQ(t.rate, 10u);
    EXPECT_EQ(t.suggestedBufferSize, 256u);
    // The captions have a strip of 20 rows just below the picture, from row 240 to 260.
    EXPECT_EQ((std::vector<int>{t.left, t.top, t.right, t.bottom}), (std::vector<int>{0, 240, 320, 260}));
    EXPECT_EQ(file.Data(*strls[1]->Find("strf")), (std::vector<uint8_t>{4, 0, 0, 0}));
}

TEST_F(AviCvrtInstTest, OnlyTheSampleSizeIsTakenFromALaterFramesHeader)
{
    const std::string path = dir.File("headers.avi");
    AAviCvrtInst* w = NewWriter(path);
    BITMAPINFOHEADER h = DefaultFormat();
    w->Create(&h);
    const std::vector<uint8_t> bits = SceneFrame(0, 320, 240);
    LONG written = 0;
    // The header claims 160 x 120 at 32 bits, but its image size is set to the 230400 bytes of the
    // recording's own frames. The frame is accepted, so only that size was compared.
    BITMAPINFOHEADER other = vfw_test::Bitmap(160, 120, 32);
    other.biSizeImage = 230400;
    EXPECT_TRUE(w->WriteFrame(&other, bits.data(), &written));
    EXPECT_GT(written, 0);

    BITMAPINFOHEADER shorter = DefaultFormat();
    shorter.biSizeImage = 1000;  // less than a 320 x 240 frame: nothing is read past it
    // Starts at a value other than 0, so the check below sees that the refused call cleared it.
    written = 5;
    EXPECT_FALSE(w->WriteFrame(&shorter, bits.data(), &written));
    EXPECT_EQ(written, 0);
    EXPECT_EQ(w->m_hrLast, AVIERR_BADSIZE);
    EXPECT_TRUE(Frame(w, 1));
    // The refused frame took no position: the frame before it is 0 and this one is 1.
    EXPECT_EQ(w->m_lLastFrame, 1);
    w->Release();

    const auto streams = ProbeStreams(path);
    EXPECT_EQ(streams.at(0).at("width"), "320");
    EXPECT_EQ(streams.at(0).at("nb_read_packets"), "2");
    EXPECT_EQ(DecodeErrors(path), "");
}

TEST_F(AviCvrtInstTest, AFailedCreateRaisesAtItsStepAndLeavesWhatItMade)
{
    // Each case stops Create one step later. First there is no file, then a file and a plain video
    // stream but no compressor, then a compressed stream whose 8-bit format is refused. The
    // caption stream comes after all of these, so m_pText stays null in every case.
    struct Case {
        const char* name;
        const char* installed;  // VFW_INSTALLED_COMPRESSORS, null: unset
        std::string path;
        BITMAPINFOHEADER header;
        HRESULT hr;
        bool file, video, compressed;  // handles set when it stopped
    } cases[] = {
        {"file cannot be created", nullptr, dir.File("missing/x.avi"), DefaultFormat(), AVIERR_FILEOPEN, false, false,
         false},
        {"codec missing", "", dir.File("nocodec.avi"), DefaultFormat(), AVIERR_NOCOMPRESSOR, true, true, false},
        {"format refused", nullptr, dir.File("format.avi"), vfw_test::Bitmap(320, 240, 8), AVIERR_BADFORMAT, true,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so it covers the creation and the later write attempts
        // but does not reach the next case.
        vfw_test::ScopedEnv env("VFW_INSTALLED_COMPRESSORS", c.installed);
        AAviCvrtInst* w = NewWriter(c.path);
        AAviException* e = CreateFailure(w, c.header);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->m_nKind, 1);
        EXPECT_EQ(e->m_hr, c.hr);
        e->Delete();
        // The writer keeps its own copy of the code, which is still there after the exception has
        // been deleted.
        EXPECT_EQ(w->m_hrLast, c.hr);
        EXPECT_EQ(w->m_pFile != nullptr, c.file);
        EXPECT_EQ(w->m_pVideo != nullptr, c.video);
        EXPECT_EQ(w->m_pCompressed != nullptr, c.compressed);
        EXPECT_EQ(w->m_pText, nullptr);

        LONG written = 9;
        // Whether a file handle exists decides what a frame does: with one, the write is simply
        // refused, and without one, the creation is started again.
        if (c.file) {
            // No stream to write to: refused, nothing written.
            EXPECT_FALSE(Frame(w, 0, &written));
            EXPECT_EQ(written, 0);
        } else {
            // Not open: the frame tries the creation again, which fails the same way.
            try {
                // Expected to throw, so the line after it is reached only when the creation did
                // not fail again.
                Frame(w, 0, &written);
                ADD_FAILURE() << "no exception";
            } catch (CException* again) {
                EXPECT_EQ(static_cast<AAviException*>(again)->m_hr, c.hr);
                again->Delete();
            }
        }
        written = 9;
        // Unlike a frame, a caption does not start the creation again. It is refused without an
        // exception, even when there is no file.
        EXPECT_FALSE(w->WriteText("t", 1, &written));
        EXPECT_EQ(written, 0);
        // Releasing a writer that was only partly set up has to work as well, since some of its
        // handles are null here.
        EXPECT_EQ(w->Release(), 0);
        if (c.file) {
            // A file that was created before the failure is still closed as a well-formed RIFF
            // file.
            EXPECT_EQ(RiffFile(c.path).Problem(), "");
            CFile seal;
            EXPECT_TRUE(seal.Open(c.path.c_str(), 0x22)) << "every handle was given back";
        }
    }
}

TEST_F(AviCvrtInstTest, AFrameCreatesTheFileThatCouldNotBeCreatedBefore)
{
    // The folder does not exist yet, which makes the first creation fail; it is made only after
    // that failure.
    const std::string path = dir.File("later/camera.avi");
    AAviCvrtInst* w = NewWriter(path);
    BITMAPINFOHEADER h = DefaultFormat();
    AAviException* e = CreateFailure(w, h);
    ASSERT_TRUE(e);
    e->Delete();
    std::filesystem::create_directory(dir.path() / "later");

    // The creation is repeated with this frame's header.
    BITMAPINFOHEADER small = vfw_test::Bitmap(160, 120);
    // The picture has the size of the new header. Had the 320 x 240 header of the failed attempt
    // been kept, this frame would be too small for it.
    const std::vector<uint8_t> bits = SceneFrame(0, 160, 120);
    LONG written = 0;
    EXPECT_TRUE(w->WriteFrame(&small, bits.data(), &written));
    EXPECT_GT(written, 0);
    // The failed creation used up no position, so the first stored frame is number 0.
    EXPECT_EQ(w->m_lLastFrame, 0);
    w->Release();
    const auto streams = ProbeStreams(path);
    EXPECT_EQ(streams.at(0).at("width"), "160");
    EXPECT_EQ(streams.at(0).at("height"), "120");
    EXPECT_EQ(streams.at(0).at("nb_read_packets"), "1");
}
