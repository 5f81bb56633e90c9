// What the exchange file readers take from a request: the open request's path, the frame
// request's size and bytes, the text request's bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "export/exchange_files.h"
#include "framework/exception.h"
#include "tests/export/cam_requests.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace cam_requests;
using namespace std::string_literals;

namespace {

struct PathCase {
    const char* name;
    std::string content;
    std::string path;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.name;
}

class OpenRequestPathTest : public testing::TestWithParam<PathCase> {};

camrelay::FrameRequest ReadFrame(const std::string& file, std::vector<BYTE>& bits)
{
    camrelay::ExchangeFile exchange;
    EXPECT_TRUE(exchange.Open(file));
    return exchange.ReadFrameRequest(bits);
}

}  // namespace

TEST_P(OpenRequestPathTest, EndsAtTheFirstZeroByteOrTheEndAndHoldsAtMost79Bytes)
{
    testing_support::TempDir dir;
    const std::string file = dir.File("0.tmp");
    testing_support::WriteAll(file, Bytes(GetParam().content.begin(), GetParam().content.end()));
    EXPECT_EQ(camrelay::ReadOpenRequest(file), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OpenRequestPathTest,
    testing::Values(PathCase{"ZeroByteAndMore", "d:/rec/cam1.avi\0garbage after"s, "d:/rec/cam1.avi"},
                    PathCase{"NoZeroByte", "rec/cam1.avi", "rec/cam1.avi"},
                    PathCase{"Empty", "", ""},
                    PathCase{"Exactly79", std::string(79, 'p'), std::string(79, 'p')},
                    PathCase{"LongerThan79", std::string(79, 'p') + "qrst", std::string(79, 'p')}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ImageSizeTest, ComesFromTheRowsWhenTheHeaderSaysZero)
{
    auto size = [](int bits, LONG width, LONG height, DWORD sizeImage = 0) {
        BITMAPINFOHEADER h = vfw_test::Bitmap(1, 1, bits);
        h.biWidth = width;
        h.biHeight = height;
        h.biSizeImage = sizeImage;
        return camrelay::FrameImageSize(h);
    };
    EXPECT_EQ(size(24, 320, 240), 230400);
    EXPECT_EQ(size(8, 321, 10), 3240);  // rows of 324 bytes
    EXPECT_EQ(size(24, 320, 240, 1234), 1234);
    EXPECT_LT(size(24, 320, -240), 0);
    EXPECT_LT(size(24, 320, 240, 0x80000000u), 0);
    EXPECT_LT(size(32, 0x7FFFFFFF, 1), 0);  // does not fit 32 bits
    EXPECT_LT(size(24, 40000, 40000), 0);
}

TEST(FrameRequestTest, ReadsExactlySImageBytesAfterTheHeaderAndStoresSInIt)
{
    testing_support::TempDir dir;
    const std::string file = dir.File("0.tmp");
    BITMAPINFOHEADER h = vfw_test::Bitmap(321, 10, 8);
    h.biSizeImage = 0;
    h.biXPelsPerMeter = 77;
    const Bytes image = testing_support::PatternBytes(3240 + 100);  // more than the rows need
    testing_support::WriteAll(file, FrameRequest(h, std::vector<uint8_t>(image.begin(), image.end())));

    std::vector<BYTE> bits;
    const camrelay::FrameRequest request = ReadFrame(file, bits);
    ASSERT_TRUE(request.complete);
    EXPECT_EQ(request.header.biSizeImage, 3240u);
    EXPECT_EQ(request.header.biWidth, 321);
    EXPECT_EQ(request.header.biBitCount, 8);
    EXPECT_EQ(request.header.biXPelsPerMeter, 77);
    EXPECT_EQ(bits, std::vector<BYTE>(image.begin(), image.begin() + 3240));
}

// Room kept from an earlier frame is read into without a look at the file's length; a file
// that holds fewer bytes than the header claims still gives an incomplete request.
TEST(FrameRequestTest, AClaimPastTheFileEndIsIncompleteAlsoWhenTheRoomIsThere)
{
    testing_support::TempDir dir;
    const std::string file = dir.File("0.tmp");
    BITMAPINFOHEADER h = vfw_test::Bitmap(321, 10, 8);
    h.biSizeImage = 0;  // S is 3240
    const Bytes image = testing_support::PatternBytes(3239);
    testing_support::WriteAll(file, FrameRequest(h, std::vector<uint8_t>(image.begin(), image.end())));

    std::vector<BYTE> bits(4000);
    EXPECT_FALSE(ReadFrame(file, bits).complete);
    bits.clear();
    bits.shrink_to_fit();
    EXPECT_FALSE(ReadFrame(file, bits).complete);
    EXPECT_EQ(bits.capacity(), 0u);  // refused before any room was allocated
}

TEST(TextRequestTest, ReadsNBytesAndEndsThemWithAZeroByte)
{
    testing_support::TempDir dir;
    const std::string file = dir.File("0.tmp");
    testing_support::WriteAll(file, TextRequest("hello world", 5));
    camrelay::ExchangeFile exchange;
    ASSERT_TRUE(exchange.Open(file));
    const camrelay::TextRequest request = exchange.ReadTextRequest();
    ASSERT_TRUE(request.complete);
    EXPECT_EQ(request.nLength, 5);
    EXPECT_EQ(std::string(request.text.begin(), request.text.end()), "hello\0"s);

    exchange.WriteResult(-2);  // through the same open
    EXPECT_EQ(testing_support::ReadAll(file), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
}

// A missing exchange file is no request; a name that is there but is not a file of its own to
// open is the file error.
TEST(ExchangeFileTest, AMissingFileIsNoRequest)
{
    testing_support::TempDir dir;
    camrelay::ExchangeFile exchange;
    EXPECT_FALSE(exchange.Open(dir.File("0.tmp")));
    ASSERT_EQ(symlink(dir.File("gone").c_str(), dir.File("1.tmp").c_str()), 0);
    EXPECT_FALSE(exchange.Open(dir.File("1.tmp"))) << "a link to nothing names no file";
}

// An exchange file that is a symbolic link is neither read nor rewritten, so a link planted in
// the service's folder cannot make it empty another file.
TEST(ExchangeFileLinkTest, ALinkIsRefused)
{
    testing_support::TempDir dir;
    const std::string victim = dir.File("victim.avi");
    testing_support::WriteAll(victim, {1, 2, 3, 4, 5, 6});
    const std::string link = dir.File("0.tmp");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                camrelay::ExchangeFile().Open(link);
            else
                camrelay::ReadOpenRequest(link);
            ADD_FAILURE() << "a link must not be opened (attempt " << attempt << ")";
        } catch (CException* e) {
            EXPECT_EQ(e->ErrorText(), "an unnamed file was not found.");
            e->Delete();
        }
    }
    EXPECT_EQ(testing_support::ReadAll(victim), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
}
