// The main header's frame size from a stream's frame rectangle, with rectangles that span more
// than the 32-bit signed range: the size then comes from the bitmap format, and the file stays
// readable.
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

namespace {

struct RectangleCase {
    const char* name;
    // Edges in the order left, top, right, bottom, and the size is right minus left by bottom
    // minus top: {10, 20, 110, 70} gives 100 x 50.
    RECT frame;
    uint32_t width, height;  // in the main header
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RectangleCase; without it a failure would print the parameter's raw bytes.
void PrintTo(const RectangleCase& c, std::ostream* out)
{
    *out << c.name;
}

class FrameRectangleTest : public testing::TestWithParam<RectangleCase> {};

}  // namespace

TEST_P(FrameRectangleTest, GivesTheMainHeaderItsSize)
{
    testing_support::TempDir dir;
    const std::string path = dir.File("rect.avi");
    {
        // The inner block ends the writer's life before the file is parsed below.
        vfw_test::OpenFile f;
        ASSERT_EQ(f.Open(path), AVIERR_OK);
        AVISTREAMINFOA info = vfw_test::VideoInfo(320, 240);
        info.rcFrame = GetParam().frame;
        PAVISTREAM video = f.Add(info);
        ASSERT_TRUE(video);
        BITMAPINFOHEADER format = vfw_test::Bitmap(320, 240);
        ASSERT_EQ(AVIStreamSetFormat(video, 0, &format, sizeof format), AVIERR_OK);
        std::vector<uint8_t> frame = avi_check::SceneFrame(0, 320, 240);
        ASSERT_EQ(AVIStreamWrite(video, 0, 1, frame.data(), LONG(frame.size()), AVIIF_KEYFRAME, nullptr, nullptr),
                  AVIERR_OK);
    }
    avi_check::RiffFile file(path);
    ASSERT_EQ(file.Problem(), "");
    const avi_check::Chunk* hdrl = file.Top().at(0).Find("hdrl");
    ASSERT_TRUE(hdrl && hdrl->Find("avih"));
    // A chunk's offset is that of its header, so 8 skips the id and the size. In the main header's
    // data the width then lies at byte 32 and the height at byte 36.
    const uint64_t avih = hdrl->Find("avih")->offset + 8;
    EXPECT_EQ(file.U32(avih + 32), GetParam().width);
    EXPECT_EQ(file.U32(avih + 36), GetParam().height);
    EXPECT_EQ(avi_check::DecodeErrors(path), "");
    EXPECT_EQ(avi_check::ProbePackets(path, "v").size(), 1u);
}

// WholeRange spans 2^32 - 1 and OnePastTheRange 2^31, neither of which fits a signed 32-bit
// number, while ExactlyTheRange spans 2^31 - 1 both ways and is kept. Reversed has a negative span
// that would wrap round to 1 in 32-bit arithmetic, so a plain check of the wrapped result for a
// positive size would let it through.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, FrameRectangleTest,
    testing::Values(RectangleCase{"Inside", {10, 20, 110, 70}, 100, 50},
                    RectangleCase{"Empty", {0, 0, 0, 0}, 320, 240},
                    RectangleCase{"WholeRange", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 320, 240},
                    RectangleCase{"OnePastTheRange", {-1, -1, INT_MAX, INT_MAX}, 320, 240},
                    RectangleCase{"ExactlyTheRange", {0, -1, INT_MAX, INT_MAX - 1}, uint32_t(INT_MAX), uint32_t(INT_MAX)},
                    RectangleCase{"Reversed", {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, 320, 240}),
    [](const auto& test) { return std::string(test.param.name); });
