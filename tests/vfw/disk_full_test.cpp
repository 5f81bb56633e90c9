// A full disk fails the write that does not fit and nothing else: the file keeps every frame
// stored before and stays readable; once there is room again the recording goes on with a key
// frame, since the decoder never saw the frame that was lost.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/support/tmpfs.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace avi_check;
using namespace vfw_test;

TEST(DiskFullTest, AWriteThatDoesNotFitLeavesTheFileWhole)
{
    testing_support::TempDir dir;
    const std::string mnt = dir.File("mnt");
    std::filesystem::create_directory(mnt);
    if (auto why = testing_support::MountTmpfs(mnt, 512 * 1024); !why.empty()) GTEST_SKIP() << why;
    const std::string path = mnt + "/full.avi", filler = mnt + "/filler";
    testing_support::WriteAll(filler, std::vector<unsigned char>(128 * 1024, 1));
    int stored = 0, failedAt = -1;
    {
        OpenFile f;
        ASSERT_EQ(f.Open(path), AVIERR_OK);
        PAVISTREAM video = f.Add(VideoInfo(320, 240));
        PAVISTREAM compressed = f.Compress(video, Iv50Options(20, 10000));
        BITMAPINFOHEADER h = Bitmap(320, 240);
        ASSERT_EQ(AVIStreamSetFormat(compressed, 0, &h, sizeof h), AVIERR_OK);
        auto write = [&](int n) {
            std::vector<uint8_t> frame = SceneFrame(n, 320, 240);
            LONG bytes = 7;
            const HRESULT hr = AVIStreamWrite(compressed, n, 1, frame.data(), LONG(frame.size()), 0, nullptr, &bytes);
            if (hr != AVIERR_OK) {
                EXPECT_EQ(bytes, 0);
            }
            stored += hr == AVIERR_OK;
            return hr;
        };
        for (int n = 0; n < 1000 && failedAt < 0; ++n)
            if (write(n) != AVIERR_OK) failedAt = n;
        ASSERT_GT(failedAt, 3);
        EXPECT_EQ(vfw::LastFailure().error, ENOSPC);
        EXPECT_EQ(AVIStreamLength(video), stored);

        std::filesystem::remove(filler);  // room again
        for (int n = failedAt + 1; n < failedAt + 6; ++n) EXPECT_EQ(write(n), AVIERR_OK) << n;
    }
    // Copied off the small disk so that ffmpeg and the walker see it as it is.
    const std::string copy = dir.File("copy.avi");
    std::filesystem::copy_file(path, copy);
    testing_support::UnmountTmpfs(mnt);
    EXPECT_EQ(RiffFile(copy).Problem(), "");
    EXPECT_EQ(DecodeErrors(copy), "");
    const std::vector<Packet> packets = ProbePackets(copy, "v");
    ASSERT_EQ(packets.size(), size_t(stored));
    EXPECT_TRUE(packets[failedAt].key) << "the first frame after the lost one";
}
