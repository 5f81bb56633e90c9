/*
 * Seals a file too long for 32-bit counts through the document, then probes and verifies it
 * through the same document. The last part leaves that code out: plain reads and zlib recompute
 * the checksum, which is compared with the one decoded from the trailer. The steps build on each
 * other, since the probe, the verification and the recomputation all read the trailer that the
 * sealing appended.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>

#include "seal/engine/seal_trailer.h"
#include "tests/seal/seal_fixture.h"

// A sparse file past 4 GiB: counts and progress are 64-bit, the seal covers every byte.
TEST(SealLargeFileTest, SealsAndVerifiesPast4GiB)
{
    testing_support::TempDir dir;
    testing_support::RecordingPresenter boxes;
    const std::string path = dir.File("long.avi");
    // 4294971395 bytes; a count cut to 32 bits would wrap to 4099.
    const uint64_t length = (uint64_t(1) << 32) + 4099;
    {
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "head", 4, 0), 4);
        // Writing only the first and last four bytes leaves a hole that reads as zeros, so the
        // file reaches its length without 4 GiB of writes.
        ASSERT_EQ(pwrite(fd, "tail", 4, off_t(length - 4)), 4);
        close(fd);
    }
    CMeskerDoc doc;
    seal_testing::ProgressView view;
    doc.OnNewDocument();
    doc.AddView(&view);
    ASSERT_TRUE(doc.SealFile(path));
    EXPECT_EQ(view.progress, (std::vector<int>{2, 12, 22, 32, 42, 52, 62, 72, 82, 92}));
    ASSERT_EQ(std::filesystem::file_size(path), length + 56);

    // Cleared so that the state checked next must come from the probe and not from the sealing
    // before it.
    doc.m_nSealState = SEAL_NONE;
    ASSERT_TRUE(doc.ProbeSeal(path));
    ASSERT_EQ(doc.m_nSealState, SEAL_PRESENT);
    ASSERT_TRUE(doc.VerifySeal(path));
    EXPECT_EQ(doc.m_nSealState, SEAL_GOOD);

    // zlib's CRC-32 over the content and the stamp, read independently.
    const int fd = open(path.c_str(), O_RDONLY);
    std::vector<unsigned char> buf(1 << 20);
    uLong crc = crc32(0, nullptr, 0);
    uint64_t left = length;
    for (off_t at = 0; left > 0;) {
        // The last read is short: 4096 full reads of 1 MiB leave 4099 bytes.
        const size_t n = size_t(std::min<uint64_t>(left, buf.size()));
        ASSERT_EQ(pread(fd, buf.data(), n, at), ssize_t(n));
        crc = crc32_z(crc, buf.data(), n);
        at += off_t(n);
        left -= n;
    }
    unsigned char trailer[56];
    ASSERT_EQ(pread(fd, trailer, 56, off_t(length)), 56);
    close(fd);
    // Trailer bytes 4 to 7 are the stamp, which the checksum takes in after the content.
    crc = crc32(crc, trailer + 4, 4);
    EXPECT_EQ(SealRecord::Decode(trailer).dwCrc, DWORD(crc));
    EXPECT_TRUE(boxes.boxes.empty());
}
