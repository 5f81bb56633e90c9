// The library's calls refuse what they cannot do with a clear result and never follow a bad
// handle or read past a buffer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "framework/file.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace avi_check;
using namespace vfw_test;
using testing_support::TempDir;

namespace {

// A file with an uncompressed video stream and an IV50 stream over it, no format set yet.
struct CompressingFile {
    // Owns both handles below and releases them in its destructor; video and compressed are plain
    // copies for the tests, which must not release them.
    OpenFile f;
    PAVISTREAM video = nullptr;
    PAVISTREAM compressed = nullptr;
    // EXPECT is used because gtest's fatal ASSERT macros cannot stand in a constructor. A failed
    // step is recorded and construction goes on, so a handle may still be null when a test uses
    // it.
    explicit CompressingFile(const std::string& path)
    {
        EXPECT_EQ(f.Open(path), AVIERR_OK);
        video = f.Add(VideoInfo(320, 240));
        compressed = f.Compress(video, Iv50Options());
        EXPECT_TRUE(compressed);
    }
};

}  // namespace

TEST(VfwApiTest, HandlesThatAreNotLiveAreRefused)
{
    TempDir dir;
    OpenFile f;
    ASSERT_EQ(f.Open(dir.File("h.avi")), AVIERR_OK);
    // Created directly rather than through f.Add, so that f does not keep the handle and release
    // it a second time when it closes.
    PAVISTREAM released = nullptr;
    AVISTREAMINFOA si = VideoInfo(8, 8);
    ASSERT_EQ(AVIFileCreateStreamA(f.file, &released, &si), AVIERR_OK);
    ASSERT_EQ(AVIStreamRelease(released), 0u);

    // Four kinds of dead handle: null, one that was live until its release, an address that was
    // never a handle, and a live handle of the wrong kind, a file passed as a stream.
    const PAVISTREAM bad[] = {nullptr, released, reinterpret_cast<PAVISTREAM>(uintptr_t(0xDEAD0000)),
                              reinterpret_cast<PAVISTREAM>(f.file)};
    for (PAVISTREAM s : bad) {
        BITMAPINFOHEADER h = Bitmap(8, 8);
        // Starts at 7 so that the zero expected below proves the refused write set it.
        LONG bytes = 7;
        uint8_t sample[4] = {};
        EXPECT_EQ(AVIStreamWrite(s, 0, 1, sample, 4, 0, nullptr, &bytes), AVIERR_BADHANDLE);
        EXPECT_EQ(bytes, 0);
        EXPECT_EQ(AVIStreamSetFormat(s, 0, &h, sizeof h), AVIERR_BADHANDLE);
        EXPECT_EQ(AVIStreamStart(s), -1);
        EXPECT_EQ(AVIStreamLength(s), -1);
        // Releasing a dead handle is answered with a count of 0, also for the stream that was
        // already released once.
        EXPECT_EQ(AVIStreamRelease(s), 0u);
        // Starts non-null to show that a failed call clears the caller's handle instead of leaving
        // it as it was.
        PAVISTREAM out = reinterpret_cast<PAVISTREAM>(1);
        AVICOMPRESSOPTIONS o = Iv50Options();
        EXPECT_EQ(AVIMakeCompressedStream(&out, s, &o, nullptr), AVIERR_BADHANDLE);
        EXPECT_EQ(out, nullptr);
    }
    PAVISTREAM out = nullptr;
    EXPECT_EQ(AVIFileCreateStreamA(nullptr, &out, &si), AVIERR_BADHANDLE);
    // The wrong kind the other way round: what was a stream handle is passed as a file.
    EXPECT_EQ(AVIFileCreateStreamA(reinterpret_cast<PAVIFILE>(released), &out, &si), AVIERR_BADHANDLE);
    EXPECT_EQ(AVIFileRelease(nullptr), 0u);
}

TEST(VfwApiTest, FormatsTheCompressorCannotTakeAreRefusedWhenSet)
{
    TempDir dir;
    struct Case {
        const char* name;
        BITMAPINFOHEADER header;
        // The byte count passed beside the header, which the call has to check against the
        // header's own fields. With 40 bytes given, a biSize of 44 reaches 4 bytes too far, and
        // biClrUsed = 2 asks for two 4-byte colour entries, 48 bytes in all. A count of 20 cannot
        // hold the header itself. A count of 0 has its own result, AVIERR_BADSIZE.
        LONG size;
        HRESULT expected;
    } cases[] = {
        {"8 bits", Bitmap(320, 240, 8), 40, AVIERR_BADFORMAT},
        {"16 bits", Bitmap(320, 240, 16), 40, AVIERR_BADFORMAT},
        {"compressed input", Bitmap(320, 240, 24, MakeFourCC('M', 'J', 'P', 'G')), 40, AVIERR_BADFORMAT},
        {"no width", Bitmap(0, 240), 40, AVIERR_BADFORMAT},
        {"no height", Bitmap(320, 0), 40, AVIERR_BADFORMAT},
        {"too wide", Bitmap(5000, 240), 40, AVIERR_BADFORMAT},
        {"negative width", Bitmap(-320, 240), 40, AVIERR_BADFORMAT},
        {"shorter than a header", Bitmap(320, 240), 20, AVIERR_BADFORMAT},
        {"biSize beyond the bytes", [] { auto h = Bitmap(320, 240); h.biSize = 44; return h; }(), 40,
         AVIERR_BADFORMAT},
        {"colour entries beyond the bytes", [] { auto h = Bitmap(320, 240); h.biClrUsed = 2; return h; }(), 40,
         AVIERR_BADFORMAT},
        {"no bytes", Bitmap(320, 240), 0, AVIERR_BADSIZE},
    };
    for (const Case& c : cases) {
        // Each case records to the same path, which works because the previous object has closed
        // its file at the end of the loop body; a recording still open would deny this one.
        CompressingFile cf(dir.File("f.avi"));
        BITMAPINFOHEADER h = c.header;
        EXPECT_EQ(AVIStreamSetFormat(cf.compressed, 0, &h, c.size), c.expected) << c.name;
        // A stream without an accepted format takes no frame.
        std::vector<uint8_t> frame(320 * 240 * 4);
        // The buffer holds 320 * 240 * 4 = 307200 bytes, more than the 230400 of a 24-bit frame,
        // so a short buffer cannot be the cause of the refusal.
        EXPECT_EQ(AVIStreamWrite(cf.compressed, 0, 1, frame.data(), LONG(frame.size()), 0, nullptr, nullptr),
                  AVIERR_BADFORMAT)
            << c.name;
    }
    CompressingFile cf(dir.File("g.avi"));
    // The table above passes the address of a real header in each case, so the null pointer is
    // tried here. It gives AVIERR_BADPARAM although the size is plausible.
    EXPECT_EQ(AVIStreamSetFormat(cf.compressed, 0, nullptr, 40), AVIERR_BADPARAM);
}

TEST(VfwApiTest, WritesThatDoNotFitAreRefused)
{
    TempDir dir;
    CompressingFile cf(dir.File("w.avi"));
    BITMAPINFOHEADER h = Bitmap(320, 240);
    ASSERT_EQ(AVIStreamSetFormat(cf.compressed, 0, &h, sizeof h), AVIERR_OK);
    std::vector<uint8_t> frame = SceneFrame(0, 320, 240);
    // Each case spoils one argument of a write that would otherwise succeed, as the good write
    // after the loop shows. Sizes that do not fit give AVIERR_BADSIZE; a null buffer, a sample
    // count other than one and a position out of range give AVIERR_BADPARAM.
    struct Case {
        const char* name;
        LONG position, samples;
        void* buffer;
        LONG size;
        HRESULT expected;
    } cases[] = {
        {"buffer one byte short", 0, 1, frame.data(), LONG(frame.size()) - 1, AVIERR_BADSIZE},
        {"negative size", 0, 1, frame.data(), -1, AVIERR_BADSIZE},
        {"no buffer", 0, 1, nullptr, LONG(frame.size()), AVIERR_BADPARAM},
        {"two frames at once", 0, 2, frame.data(), LONG(frame.size()), AVIERR_BADPARAM},
        {"negative position", -1, 1, frame.data(), LONG(frame.size()), AVIERR_BADPARAM},
        {"far ahead", 2000000, 1, frame.data(), LONG(frame.size()), AVIERR_BADPARAM},
    };
    for (const Case& c : cases) {
        // Both counts start at 9, so the zeros below show that a refused write reports nothing
        // written rather than leaving the caller's values alone.
        LONG samples = 9, bytes = 9;
        EXPECT_EQ(AVIStreamWrite(cf.compressed, c.position, c.samples, c.buffer, c.size, 0, &samples, &bytes),
                  c.expected)
            << c.name;
        EXPECT_EQ(samples, 0) << c.name;
        EXPECT_EQ(bytes, 0) << c.name;
    }
    // No refused write may advance the stream; otherwise the write at position 0 below would no
    // longer be the first.
    EXPECT_EQ(AVIStreamLength(cf.compressed), 0);
    LONG bytes = 0;
    ASSERT_EQ(AVIStreamWrite(cf.compressed, 0, 1, frame.data(), LONG(frame.size()), 0, nullptr, &bytes), AVIERR_OK);
    // The compressed size depends on the picture, so only a positive count is expected.
    EXPECT_GT(bytes, 0);
    // A frame written through the compressed stream is counted in the video stream under it.
    EXPECT_EQ(AVIStreamLength(cf.video), 1);
}

TEST(VfwApiTest, StructureIsFixedOnceSamplesAreWritten)
{
    TempDir dir;
    OpenFile f;
    ASSERT_EQ(f.Open(dir.File("s.avi")), AVIERR_OK);
    PAVISTREAM video = f.Add(VideoInfo(8, 8));
    EXPECT_EQ(AVIStreamWrite(video, 0, 1, nullptr, 0, 0, nullptr, nullptr), AVIERR_BADFORMAT);  // no format yet
    BITMAPINFOHEADER h = Bitmap(8, 8);
    ASSERT_EQ(AVIStreamSetFormat(video, 0, &h, sizeof h), AVIERR_OK);
    // Rows of 8 pixels at 24 bits take 24 bytes, so biSizeImage is 24 * 8 = 192.
    std::vector<uint8_t> frame(h.biSizeImage);
    ASSERT_EQ(AVIStreamWrite(video, 0, 1, frame.data(), LONG(frame.size()), 0, nullptr, nullptr), AVIERR_OK);

    EXPECT_EQ(AVIStreamSetFormat(video, 0, &h, sizeof h), AVIERR_OK);  // the same format again
    BITMAPINFOHEADER other = Bitmap(16, 8);
    EXPECT_EQ(AVIStreamSetFormat(video, 0, &other, sizeof other), AVIERR_UNSUPPORTED);
    // A format change partway through the stream is refused even when the format equals the
    // current one, so the position alone decides here.
    EXPECT_EQ(AVIStreamSetFormat(video, 5, &h, sizeof h), AVIERR_UNSUPPORTED);
    PAVISTREAM late = nullptr;
    // A text stream is as late as a video stream would be: once one stream has samples, the file
    // takes no further streams.
    AVISTREAMINFOA si = TextInfo(8, 8);
    EXPECT_EQ(AVIFileCreateStreamA(f.file, &late, &si), AVIERR_UNSUPPORTED);
    EXPECT_EQ(late, nullptr);
    AVISTREAMINFOA info{};
    ASSERT_EQ(AVIStreamInfoA(video, &info, sizeof info), AVIERR_OK);
    // The refused calls left the one written frame counted as before.
    EXPECT_EQ(info.dwLength, 1u);
}

TEST(VfwApiTest, FilesThatCannotBeCreatedAreReported)
{
    TempDir dir;
    testing_support::WriteAll(dir.File("readonly.avi"), {1, 2, 3});
    // The kernel normally lets root write a file of mode 0444, so when the tests run as root the
    // EACCES expected below cannot come from a plain open.
    chmod(dir.File("readonly.avi").c_str(), 0444);
    std::filesystem::create_directory(dir.path() / "folder");
    struct Case {
        std::string path;
        UINT mode;
        HRESULT expected;
        int error;  // the cause kept beside the result
    } cases[] = {
        {dir.File("missing/x.avi"), OF_CREATE | OF_WRITE, AVIERR_FILEOPEN, ENOENT},
        {dir.File("folder"), OF_CREATE | OF_WRITE, AVIERR_FILEOPEN, EISDIR},
        {dir.File("readonly.avi"), OF_CREATE | OF_WRITE, AVIERR_FILEOPEN, EACCES},  // also for root
        {"", OF_CREATE | OF_WRITE, AVIERR_FILEOPEN, ENOENT},
        {dir.File("read.avi"), OF_READ, AVIERR_UNSUPPORTED, 0},
        {dir.File("nocreate.avi"), OF_WRITE, AVIERR_UNSUPPORTED, 0},
    };
    for (const Case& c : cases) {
        // A non-null start shows that each refusal clears the caller's handle.
        PAVIFILE file = reinterpret_cast<PAVIFILE>(1);
        EXPECT_EQ(AVIFileOpenA(&file, c.path.c_str(), c.mode, nullptr), c.expected) << c.path;
        EXPECT_EQ(file, nullptr) << c.path;
        // Read right after the call, as it describes the latest failure. The order of the cases
        // matters too: the OF_READ case expects 0 just after one that left ENOENT, so an old cause
        // must not linger.
        EXPECT_EQ(vfw::LastFailure().error, c.error) << c.path;
    }
    // The refused create neither emptied the read-only file nor, in the next check, made a file
    // for a mode it does not support.
    EXPECT_EQ(testing_support::ReadAll(dir.File("readonly.avi")), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("read.avi")));
    EXPECT_EQ(AVIFileOpenA(nullptr, dir.File("x.avi").c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_BADPARAM);
}

// A file the seal tool holds, denying writers, is not even emptied by a recording that is
// refused; the refusal names the share step.
TEST(VfwApiTest, ARefusedCreateLeavesAHeldFileAsItWas)
{
    TempDir dir;
    const std::string path = dir.File("held.avi");
    testing_support::WriteAll(path, {1, 2, 3});
    CFile seal;
    // The seal object keeps its share until the end of the test, so it is still held during the
    // create and the final read.
    ASSERT_TRUE(seal.Open(path.c_str(), CFile::modeReadWrite | CFile::shareDenyWrite));
    PAVIFILE file = nullptr;
    EXPECT_EQ(AVIFileOpenA(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_FILEOPEN);
    EXPECT_EQ(vfw::LastFailure().operation, "share");
    EXPECT_EQ(vfw::LastFailure().error, EBUSY);
    // A create that truncated the file while opening it, before asking for the share, would leave
    // it empty here.
    EXPECT_EQ(testing_support::ReadAll(path), (std::vector<unsigned char>{1, 2, 3}));
}

TEST(VfwApiTest, AnExistingFileIsReplaced)
{
    TempDir dir;
    const std::string path = dir.File("old.avi");
    // The old content is far longer than a recording without streams, so any part of it left
    // behind would show in the file's size.
    testing_support::WriteAll(path, testing_support::PatternBytes(100000));
    {
        // The inner scope closes the recording, so the file is complete before it is parsed.
        OpenFile f;
        ASSERT_EQ(f.Open(path), AVIERR_OK);
    }
    RiffFile file(path);
    EXPECT_EQ(file.Problem(), "");
    // A RIFF chunk's size leaves out its 8-byte head, the id and the size field. Adding 8 must
    // therefore give the whole file; a leftover tail of the old file would make the file larger.
    EXPECT_EQ(file.Top().at(0).size + 8, file.FileSize());
}

TEST(VfwApiTest, OnlyInstalledCompressorsAreFound)
{
    TempDir dir;
    // An unset variable leaves IV50 available but not an unknown code, while an empty one means
    // that nothing is installed. Entries are split at commas and compared without regard to case
    // or surrounding spaces, so "XVID, iv50 " provides IV50. The whole code must match: "IV5" does
    // not.
    struct Case {
        const char* installed;  // null: variable unset
        DWORD handler;
        HRESULT expected;
    } cases[] = {
        {nullptr, MakeFourCC('I', 'V', '5', '0'), AVIERR_OK},
        {"", MakeFourCC('I', 'V', '5', '0'), AVIERR_NOCOMPRESSOR},
        {"XVID,MJPG", MakeFourCC('I', 'V', '5', '0'), AVIERR_NOCOMPRESSOR},
        {"XVID, iv50 ", MakeFourCC('I', 'V', '5', '0'), AVIERR_OK},
        {"IV50", MakeFourCC('i', 'v', '5', '0'), AVIERR_OK},
        {"IV5", MakeFourCC('I', 'V', '5', '0'), AVIERR_NOCOMPRESSOR},
        {nullptr, MakeFourCC('A', 'B', 'C', 'D'), AVIERR_NOCOMPRESSOR},
    };
    for (const Case& c : cases) {
        // Restored at the end of each pass, so no case sees the list of the one before.
        ScopedEnv env("VFW_INSTALLED_COMPRESSORS", c.installed);
        OpenFile f;
        ASSERT_EQ(f.Open(dir.File("c.avi")), AVIERR_OK);
        PAVISTREAM video = f.Add(VideoInfo(320, 240));
        AVICOMPRESSOPTIONS o = Iv50Options();
        o.fccHandler = c.handler;
        PAVISTREAM compressed = reinterpret_cast<PAVISTREAM>(1);
        EXPECT_EQ(AVIMakeCompressedStream(&compressed, video, &o, nullptr), c.expected)
            << (c.installed ? c.installed : "(unset)");
        EXPECT_EQ(compressed != nullptr, c.expected == AVIERR_OK);
        // Made without f.Compress, so f does not hold this handle and the test has to release it.
        if (compressed) AVIStreamRelease(compressed);
    }
}

// A recording in progress is held for writing with other writers denied: a second recording or
// the seal tool's opens fail, and the recording goes on undamaged.
TEST(VfwApiTest, ARecordingDeniesOtherWriters)
{
    TempDir dir;
    const std::string path = dir.File("busy.avi");
    {
        // The inner scope ends the recording; the checks after it need the share released and the
        // file finished.
        CompressingFile cf(path);
        BITMAPINFOHEADER h = Bitmap(320, 240);
        ASSERT_EQ(AVIStreamSetFormat(cf.compressed, 0, &h, sizeof h), AVIERR_OK);
        std::vector<uint8_t> frame = SceneFrame(0, 320, 240);
        ASSERT_EQ(AVIStreamWrite(cf.compressed, 0, 1, frame.data(), LONG(frame.size()), 0, nullptr, nullptr),
                  AVIERR_OK);

        PAVIFILE second = nullptr;
        EXPECT_EQ(AVIFileOpenA(&second, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_FILEOPEN);
        // The second mode only reads, yet it must fail as well: it asks that nobody else writes
        // while the recording already does.
        for (UINT mode : {0x22u, 0x20u}) {  // read/write and read, both denying writers
            CFile seal;
            EXPECT_FALSE(seal.Open(path.c_str(), mode)) << mode;
        }
        CFile reader;
        // A reader that denies nothing is let in, so the refusals above come from the share modes
        // and not from the path.
        EXPECT_TRUE(reader.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));

        // Written after the refused opens, to show that they did not disturb the recording; the
        // two packets counted at the end are this frame and the one before.
        ASSERT_EQ(AVIStreamWrite(cf.compressed, 1, 1, frame.data(), LONG(frame.size()), 0, nullptr, nullptr),
                  AVIERR_OK);
    }
    CFile seal;
    // The same mode that was refused during the recording succeeds once the recording has closed.
    EXPECT_TRUE(seal.Open(path.c_str(), 0x22));
    seal.Close();
    EXPECT_EQ(ProbePackets(path, "v").size(), 2u);
    EXPECT_EQ(DecodeErrors(path), "");
}
