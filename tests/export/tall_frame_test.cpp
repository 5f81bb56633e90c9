// A camera created late, by its first frame, from a header taller than any picture (its caption
// band would end past the largest coordinate): the creation is refused and nothing is recorded.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "export/avi_cvrt_inst.h"
#include "framework/exception.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

namespace {

// Writes one frame described by `header`; true when WriteFrame raised (a failed creation).
bool FrameRaises(AAviCvrtInst& camera, const BITMAPINFOHEADER& header, LONG& written)
{
    const std::vector<uint8_t> bits(4, 0x80);
    written = -1;
    try {
        camera.WriteFrame(&header, bits.data(), &written);
    } catch (CException* e) {
        e->Delete();
        return true;
    }
    return false;
}

BITMAPINFOHEADER TallestHeader()
{
    BITMAPINFOHEADER h = vfw_test::Bitmap(320, 240);
    h.biHeight = INT_MAX;
    h.biSizeImage = 4;
    return h;
}

class TallFrameTest : public testing::Test {
protected:
    void SetUp() override { AVIFileInit(); }
    void TearDown() override { AVIFileExit(); }
    testing_support::TempDir dir;
};

}  // namespace

TEST_F(TallFrameTest, AfterAnOpenWithoutAPathIsRefused)
{
    AAviCvrtInst camera(0, "");
    const BITMAPINFOHEADER usual = vfw_test::Bitmap(320, 240);
    LONG written = -1;
    EXPECT_TRUE(FrameRaises(camera, usual, written));
    EXPECT_TRUE(FrameRaises(camera, TallestHeader(), written));
    EXPECT_EQ(written, 0);
    EXPECT_EQ(camera.m_pText, nullptr);
}

TEST_F(TallFrameTest, AsTheFirstFrameOfANamedFileRecordsNothing)
{
    const std::string path = dir.File("tall.avi");
    {
        AAviCvrtInst camera(0, path);
        LONG written = -1;
        EXPECT_TRUE(FrameRaises(camera, TallestHeader(), written));
        EXPECT_EQ(written, 0);
        EXPECT_EQ(camera.m_pText, nullptr);
    }
    // The file opened before the format was refused is finished, empty and well formed.
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(avi_check::RiffFile(path).Problem(), "");
    const avi_check::ToolResult probe = avi_check::Run({"ffprobe", "-v", "error", "-show_streams", path});
    EXPECT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_TRUE(avi_check::ProbePackets(path, "v").empty());
}
