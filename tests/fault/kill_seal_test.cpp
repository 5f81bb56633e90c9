// The sealing tool killed at random moments while it seals large files: every file keeps its
// original bytes, followed by whole seals only.
#include <gtest/gtest.h>
#include <signal.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "seal/mesker_doc.h"
#include "seal/engine/seal_trailer.h"
#include "tests/support/program.h"
#include "tests/support/recording_presenter.h"
#include "tests/support/temp_dir.h"

namespace {

// 24 MiB, or 25165824 bytes.
constexpr size_t kFileSize = 24 << 20;

// Reads the first length bytes in pieces of at most 1 MiB, so trailers after the original content
// do not enter the sum. On a file that ends early the loop stops and returns the CRC of what was
// read, which the caller's comparison then judges.
uLong CrcOfPrefix(const std::string& path, size_t length)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> buf(1 << 20);
    uLong crc = crc32(0, nullptr, 0);
    for (size_t left = length; left > 0;) {
        const size_t n = std::fread(buf.data(), 1, std::min(left, buf.size()), f);
        if (n == 0) break;
        crc = crc32_z(crc, buf.data(), n);
        left -= n;
    }
    std::fclose(f);
    return crc;
}

}  // namespace

TEST(KillSealTest, OriginalBytesSurviveKills)
{
    testing_support::TempDir dir;
    testing_support::RecordingPresenter quiet;
    std::vector<std::string> files;
    std::vector<uLong> crcs;
    for (int i = 0; i < 3; ++i) {
        files.push_back(dir.File("clip" + std::to_string(i) + ".avi"));
        testing_support::WriteAll(files.back(), testing_support::PatternBytes(kFileSize, unsigned(i + 1)));
        crcs.push_back(CrcOfPrefix(files.back(), kFileSize));
    }
    testing_support::Command sealing;
    sealing.program = SEALCHECK_PATH;
    sealing.argv = {"sealcheck", "--seal", "--force", "--any-file", dir.File("*.avi")};
    // The fixed seed repeats the same delays in every run, though the point the tool has reached
    // when killed still varies.
    std::mt19937 random(20261218);
    int kills = 0;
    // The files are not rewritten between rounds, so seals may pile up and each round starts from
    // what the last kill left.
    for (int round = 0; round < 12; ++round) {
        testing_support::Program sealcheck(sealing);
        ASSERT_TRUE(sealcheck.Started());
        // A delay from 0 to 79999 microseconds, so kills can land from start-up onwards.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 80000));
        if (kill(sealcheck.Pid(), SIGKILL) == 0) ++kills;
        sealcheck.Finish();

        for (size_t i = 0; i < files.size(); ++i) {
            const uint64_t size = std::filesystem::file_size(files[i]);
            // Must come first: the sizes are unsigned, and a shorter file would wrap the
            // subtraction below.
            ASSERT_GE(size, kFileSize);
            // Two whole seals leave a remainder of 0, while 10 stray bytes would leave 10.
            ASSERT_EQ((size - kFileSize) % kSealTrailerSize, 0u) << "only whole seals follow the content";
            ASSERT_EQ(CrcOfPrefix(files[i], kFileSize), crcs[i]) << files[i] << " round " << round;
            if (size > kFileSize) {
                CMeskerDoc doc;
                doc.OnNewDocument();
                // Set to a value other than SEAL_GOOD, so a good state can come from VerifySeal
                // alone.
                doc.m_nSealState = SEAL_NONE;
                ASSERT_TRUE(doc.VerifySeal(files[i]));
                EXPECT_EQ(doc.m_nSealState, SEAL_GOOD) << files[i];
            }
        }
    }
    EXPECT_GT(kills, 0);
}
