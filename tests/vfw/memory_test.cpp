// Memory does not grow with the length of a recording: nothing per sample is kept while the
// first segment stays open, and its idx1 is built from the indexes on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/temp_dir.h"
#include "tests/support/tmpfs.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace vfw_test;

namespace {

constexpr int kWidth = 16, kHeight = 8;

long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void WriteFramesWithCaptions(PAVISTREAM video, PAVISTREAM text, int from, int to)
{
    std::vector<uint8_t> frame(size_t(kWidth * kHeight * 3), 0x40);
    for (int n = from; n < to; ++n) {
        frame[0] = uint8_t(n);
        const std::string caption = "caption " + std::to_string(n);
        ASSERT_EQ(AVIStreamWrite(video, n, 1, frame.data(), LONG(frame.size()), 0, nullptr, nullptr), AVIERR_OK);
        ASSERT_EQ(AVIStreamWrite(text, n, 1, const_cast<char*>(caption.c_str()), LONG(caption.size() + 1),
                                 AVIIF_KEYFRAME, nullptr, nullptr),
                  AVIERR_OK);
    }
}

}  // namespace

TEST(MemoryTest, ResidentMemoryDoesNotGrowWithTheRecording)
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed memory aside for a while, so resident memory grows anyway.
    GTEST_SKIP() << "resident memory says nothing about the writer in a sanitizer build";
#endif
    constexpr int kWarmUp = 20000, kFrames = 120000;
    constexpr long kMostGrowth = 1 << 20;
    testing_support::TempDir dir;
    // On a RAM disk when the test may mount one, so that the file's syncs cost no time.
    const bool ramDisk = geteuid() == 0 && testing_support::MountTmpfs(dir.path().string(), 256 << 20).empty();
    const std::string path = dir.File("long.avi");
    long grown = 0;
    {
        OpenFile f;
        ASSERT_EQ(f.Open(path), AVIERR_OK);
        PAVISTREAM video = f.Add(VideoInfo(kWidth, kHeight));
        PAVISTREAM text = f.Add(TextInfo(kWidth, kHeight));
        BITMAPINFOHEADER h = Bitmap(kWidth, kHeight);
        DWORD four = 4;
        ASSERT_EQ(AVIStreamSetFormat(video, 0, &h, sizeof h), AVIERR_OK);
        ASSERT_EQ(AVIStreamSetFormat(text, 0, &four, sizeof four), AVIERR_OK);
        WriteFramesWithCaptions(video, text, 0, kWarmUp);
        const long before = ResidentBytes();
        WriteFramesWithCaptions(video, text, kWarmUp, kFrames);
        grown = ResidentBytes() - before;
    }
    std::printf("resident memory grew by %ld KiB over %d frames with captions\n", grown / 1024, kFrames - kWarmUp);
    EXPECT_LE(grown, kMostGrowth);
    const auto streams = avi_check::ProbeStreams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("nb_read_packets"), std::to_string(kFrames));
    EXPECT_EQ(streams[1].at("nb_read_packets"), std::to_string(kFrames));
    if (ramDisk) testing_support::UnmountTmpfs(dir.path().string());
}
