// A request claims its own size; the readers take no more than a bound from it, whatever the
// file holds. Sparse files hold the claimed bytes without using the disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "export/exchange_files.h"
#include "tests/export/cam_requests.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace cam_requests;

namespace {

// One more than 0x7FFFFFFF, the largest length a signed 32-bit field can claim. The shift is done
// in 64 bits because 1 << 31 does not fit a signed int.
constexpr uint64_t k2GiB = uint64_t(1) << 31;

// The request's own bytes, then holes up to `total` bytes.
void WriteSparse(const std::string& file, const Bytes& head, uint64_t total)
{
    testing_support::WriteAll(file, head);
    // Growing the file leaves the head as it is and the added bytes read as zeros. A total below
    // the head's size would cut the head off, so callers add the header size to theirs.
    std::filesystem::resize_file(file, total);
}

struct BoundCase {
    const char* name;
    LONG width, height;
    WORD bitCount;
    DWORD sizeImage;   // 0: computed from the rows
    uint64_t fileBytes;  // after the header
    bool complete;
};

void PrintTo(const BoundCase& c, std::ostream* out)
{
    *out << c.name;
}

class FrameBoundTest : public testing::TestWithParam<BoundCase> {};

TEST_P(FrameBoundTest, ARequestLargerThanTheBoundIsMalformedAndAllocatesNothing)
{
    const BoundCase& c = GetParam();
    testing_support::TempDir dir;
    const std::string file = dir.File("0.tmp");
    BITMAPINFOHEADER h = vfw_test::Bitmap(c.width, c.height, c.bitCount);
    h.biSizeImage = c.sizeImage;
    WriteSparse(file, HeaderBytes(h), camrelay::kFrameHeaderBytes + c.fileBytes);
    std::vector<BYTE> bits;
    camrelay::ExchangeFile exchange;
    ASSERT_TRUE(exchange.Open(file));
    const camrelay::FrameRequest request = exchange.ReadFrameRequest(bits);
    EXPECT_EQ(request.complete, c.complete);
    if (!c.complete) {
        EXPECT_EQ(bits.capacity(), 0u);
    }
    EXPECT_LE(bits.capacity(), camrelay::kMaxFrameImageBytes);
}

constexpr DWORD kBound = camrelay::kMaxFrameImageBytes;

// Each file holds as many bytes as its request claims, so a refusal comes from the bound and not
// from a short file. A size in the header overrides the rows: 320 x 240 at 24 bits needs 230400
// bytes, yet the same picture may claim kBound. With size 0 the rows count: 8192 x 3 is 24576
// bytes a row, already a multiple of 4, and 8192 rows make 201326592.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameBoundTest,
    testing::Values(
        BoundCase{"CameraFrame", 320, 240, 24, 230400, 230400, true},
        BoundCase{"ExactlyTheBound", 320, 240, 24, kBound, kBound, true},
        BoundCase{"OneByteOverTheBound", 320, 240, 24, kBound + 1, kBound + 1, false},
        BoundCase{"ClaimOf2GiBOverASparseFile", 320, 240, 24, 0x7FFFFFFF, 0x7FFFFFFF, false},
        BoundCase{"ComputedRowsOverTheBound", 8192, 8192, 24, 0, uint64_t(8192) * 8192 * 3, false}),
    [](const auto& test) { return std::string(test.param.name); });

struct TextBoundCase {
    const char* name;
    int32_t length;
    uint64_t fileBytes;  // after N
    bool complete;
};

void PrintTo(const TextBoundCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextBoundTest : public testing::TestWithParam<TextBoundCase> {};

TEST_P(TextBoundTest, ACaptionLongerThanTheBoundIsMalformed)
{
    const TextBoundCase& c = GetParam();
    testing_support::TempDir dir;
    const std::string file = dir.File("0.tmp");
    WriteSparse(file, TextRequest("", c.length), camrelay::kTextHeaderBytes + c.fileBytes);
    camrelay::ExchangeFile exchange;
    ASSERT_TRUE(exchange.Open(file));
    const camrelay::TextRequest request = exchange.ReadTextRequest();
    EXPECT_EQ(request.complete, c.complete);
    EXPECT_EQ(request.text.size(), c.complete ? size_t(c.length) + 1 : 0u);
}

constexpr int32_t kTextBound = int32_t(camrelay::kMaxTextBytes);

// The last file has 2147483648 bytes after N for a claim of 2147483647, so there too only the
// bound can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Lengths, TextBoundTest,
    testing::Values(TextBoundCase{"ExactlyTheBound", kTextBound, kTextBound, true},
                    TextBoundCase{"OneByteOverTheBound", kTextBound + 1, kTextBound + 1, false},
                    TextBoundCase{"ClaimOf2GiBOverASparseFile", 0x7FFFFFFF, k2GiB, false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
