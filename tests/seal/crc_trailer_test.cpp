/*
 * Checks the seal's checksum and trailer from the inside out: first the CRC class alone, then the
 * byte layout of record and footer, then a file sealed by the real pass. zlib's crc32 serves as
 * the independent judge in the first and last step. A failure in the last test alone therefore
 * points to the sealing pass and not to the checksum or the encoding.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <ctime>

#include "seal/engine/crc32.h"
#include "seal/engine/seal_trailer.h"
#include "tests/seal/seal_fixture.h"
#include "tests/support/temp_dir.h"

using testing_support::PatternBytes;
using testing_support::ReadAll;

TEST(CCrc32Test, ByteStepAndRunsGiveTheStandardCrc)
{
    for (size_t length : {0u, 1u, 3u, 4u, 15u, 64u, 255u, 4096u, 4097u, 100000u}) {
        const auto bytes = PatternBytes(length, unsigned(length));
        const DWORD expected = DWORD(crc32(0, bytes.data(), uInt(bytes.size())));

        // CCrc32 takes its starting value from the caller and leaves the final inversion to it,
        // whereas zlib does both itself; hence the ~ in the comparison.
        CCrc32 byByte(0xFFFFFFFF);
        for (BYTE b : bytes) byByte.Update(b);
        EXPECT_EQ(~byByte.GetValue(), expected) << length;

        // Splits at 0 and at the full length make one run empty, which must leave the value alone.
        // A third often starts the second run at an odd offset, such as 1365 of 4097.
        for (size_t split : {size_t(0), length / 3, length / 2, length}) {
            CCrc32 runs(0xFFFFFFFF);
            runs.UpdateRun(bytes.data(), split);
            runs.UpdateRun(bytes.data() + split, length - split);
            EXPECT_EQ(runs.m_dwCrc, byByte.m_dwCrc) << length << " split " << split;
        }
    }
    EXPECT_EQ(CCrc32::s_table[1], 0x77073096u);
    EXPECT_EQ(CCrc32::s_table[255], 0x2D02EF8Du);
}

TEST(SealTrailerTest, EncodesFieldByFieldLittleEndian)
{
    SealRecord r;
    r.dwSize = 48;
    r.dwTimeStamp = 0x11223344;
    r.dwCrc = 0xA1B2C3D4;
    const auto bytes = r.Encode();
    const std::vector<BYTE> head(bytes.begin(), bytes.begin() + 12);
    EXPECT_EQ(head, (std::vector<BYTE>{0x30, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0xD4, 0xC3, 0xB2, 0xA1}));
    for (size_t i = 12; i < 48; ++i) EXPECT_EQ(bytes[i], 0) << i;

    const auto footer = SealFooter{kSealMagic, 48}.Encode();
    EXPECT_EQ(std::vector<BYTE>(footer.begin(), footer.end()), (std::vector<BYTE>{'Q', 'T', 'S', 'V', 0x30, 0, 0, 0}));
    EXPECT_EQ(SealRecord::Decode(bytes.data()).dwCrc, 0xA1B2C3D4u);
}

using SealedFileTest = seal_testing::SealFixture;

// The appended trailer judged against zlib's CRC-32 of the content and the stamp bytes.
TEST_F(SealedFileTest, TrailerHoldsTheStampAndTheStandardCrc)
{
    const std::string path = MakeFile("a.avi", 10007);
    const auto content = ReadAll(path);
    // The clock is read on both sides of the sealing, in whole seconds; both may be equal, so the
    // bounds below are inclusive.
    const DWORD before = DWORD(std::time(nullptr));
    ASSERT_TRUE(doc.SealFile(path));
    const DWORD after = DWORD(std::time(nullptr));

    const auto sealed = ReadAll(path);
    // 56 is the 48-byte record plus the 8-byte footer.
    ASSERT_EQ(sealed.size(), content.size() + 56);
    EXPECT_TRUE(std::equal(content.begin(), content.end(), sealed.begin()));
    const BYTE* t = sealed.data() + content.size();
    const SealRecord rec = SealRecord::Decode(t);
    EXPECT_EQ(rec.dwSize, 48u);
    EXPECT_GE(rec.dwTimeStamp, before);
    EXPECT_LE(rec.dwTimeStamp, after);
    // The checksum covers the content followed by the record's four stamp bytes as stored, here
    // 10007 + 4 = 10011 bytes; the size field and the checksum itself stay out.
    std::vector<BYTE> covered = content;
    covered.insert(covered.end(), t + 4, t + 8);
    EXPECT_EQ(rec.dwCrc, DWORD(crc32(0, covered.data(), uInt(covered.size()))));
    for (size_t i = 12; i < 48; ++i) EXPECT_EQ(t[i], 0);
    EXPECT_EQ(std::string(t + 48, t + 52), "QTSV");
    EXPECT_EQ(SealFooter::Decode(t + 48).dwRecordSize, 48u);
    EXPECT_EQ(doc.m_nProgress, 100);
    EXPECT_TRUE(boxes.boxes.empty());
}
