// The sealing engine on its own: what it finds and does, as values, judged with zlib's CRC-32.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "framework/file.h"
#include "seal/engine/seal_engine.h"
#include "tests/support/other_process.h"
#include "tests/support/temp_dir.h"

using testing_support::PatternBytes;
using testing_support::ReadAll;
using testing_support::WriteAll;
using Bytes = std::vector<unsigned char>;

namespace {

// Reads four bytes with the lowest first: 78 56 34 12 in hex gives 0x12345678. Each byte is
// widened to unsigned before the shift, so a top byte of 0x80 or more does not overflow an int.
// The caller must make sure that at + 3 is inside the buffer.
uint32_t Le32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// zlib's CRC over the content (all but the last 56 bytes) and the stored stamp.
uint32_t ZlibSealCrc(const Bytes& sealed)
{
    // Needs at least 56 bytes; with fewer the unsigned subtraction would wrap.
    const size_t content = sealed.size() - 56;
    uLong crc = crc32(0, sealed.data(), uInt(content));
    return uint32_t(crc32(crc, sealed.data() + content + 4, 4));
}

// Reads of a given size, side by side on `workers` threads, stopping after `stopAfter` bytes.
class TestReading : public seal::Reading {
public:
    // Without stopAfter the limit is the largest 64-bit count, so the reading runs to the end of
    // any file used here.
    TestReading(size_t block, unsigned workers, uint64_t stopAfter = UINT64_MAX)
        : m_block(block), m_workers(workers), m_stopAfter(stopAfter)
    {
    }
    ~TestReading() override
    {
        // Helper threads may still be running when Share returns. They are joined here, before the
        // members they use go away, and destroying a thread that was not joined would end the
        // program.
        for (std::thread& t : m_helpers) t.join();
    }
    size_t BlockSize() const override { return m_block; }
    bool SideBySide() const override { return m_workers > 1; }
    void Share(const std::function<void()>& help) override
    {
        ++shared;
        // Starts one thread fewer than there are workers, which leaves a place for the caller: 4
        // workers give 3 helpers, 1 worker gives none.
        for (unsigned i = 1; i < m_workers; ++i) m_helpers.emplace_back(help);
    }
    // A limit of 0 refuses before the first byte. With a larger limit, more than stopAfter bytes
    // may be taken, because blocks already under way on other threads still count.
    bool Continue() override { return m_took.load() < m_stopAfter; }
    // Can be called from several threads at once, hence the atomic sum.
    void Took(size_t bytes) override { m_took += bytes; }
    uint64_t took() const { return m_took.load(); }
    int shared = 0;

private:
    size_t m_block;
    unsigned m_workers;
    uint64_t m_stopAfter;
    std::atomic<uint64_t> m_took{0};
    std::vector<std::thread> m_helpers;
};

// Keeps every byte it is given.
class Collector : public seal::BlockConsumer {
public:
    void Consume(std::span<const BYTE> bytes) override { seen.insert(seen.end(), bytes.begin(), bytes.end()); }
    Bytes seen;
};

class SealEngineTest : public ::testing::Test {
protected:
    std::string Make(const std::string& name, size_t size, unsigned seed = 5)
    {
        const std::string path = dir.File(name);
        WriteAll(path, PatternBytes(size, seed));
        return path;
    }
    testing_support::TempDir dir;
};

}  // namespace

// Every way of reading gives the seal zlib computes: in order with small and large reads, and
// side by side, for lengths around the block size.
TEST_F(SealEngineTest, EveryReadingSealsAndVerifiesAsZlibComputes)
{
    // Two ways read in order with one worker, and three read side by side with two to four.
    struct Way {
        size_t block;
        unsigned workers;
    } ways[] = {{4096, 1}, {1 << 16, 1}, {4096, 2}, {4096, 4}, {8192, 3}};
    // The lengths cover files too short to seal, one block and its neighbours, and 65536 bytes,
    // which is sixteen small blocks or exactly one large one. The last two end in a partial block.
    for (size_t length : {0u, 1u, 4095u, 4096u, 4097u, 16u * 4096u, 16u * 4096u + 1u, 77u * 4096u + 123u}) {
        for (const Way& way : ways) {
            // Writes the file afresh, so that no trailer from the way before is left on it.
            const std::string path = Make("f.avi", length);
            TestReading sealing(way.block, way.workers);
            seal::SealOptions options;
            options.reading = &sealing;
            const seal::SealOutcome outcome = seal::Seal(path, options);
            const std::string what = std::to_string(length) + " bytes, " + std::to_string(way.block) + " x" +
                                     std::to_string(way.workers);
            if (length < 8) {
                EXPECT_EQ(outcome.result, seal::SealResult::kFailed) << what;
                EXPECT_EQ(outcome.failure.step, seal::Step::kTooShort) << what;
                continue;
            }
            ASSERT_EQ(outcome.result, seal::SealResult::kSealed) << what;
            const Bytes sealed = ReadAll(path);
            ASSERT_EQ(sealed.size(), length + 56) << what;
            EXPECT_EQ(outcome.crc, ZlibSealCrc(sealed)) << what;
            // In the trailer the stamp is at offset 4 and the checksum at offset 8, both with the
            // lowest byte first.
            EXPECT_EQ(outcome.crc, Le32(sealed, length + 8)) << what;
            EXPECT_EQ(outcome.stamp, Le32(sealed, length + 4)) << what;
            EXPECT_EQ(outcome.length, length) << what;
            // The reading is told of each content byte exactly once however many threads share the
            // work, and the trailer is not counted.
            EXPECT_EQ(sealing.took(), length) << what;
            // Work is shared only from four blocks upwards. With blocks of 4096 that is 16384
            // bytes, so 4097 bytes are read in order even with 4 workers while 65536 are shared.
            EXPECT_EQ(sealing.shared, way.workers > 1 && length >= 4 * way.block ? 1 : 0) << what << ": read side by side";

            // A new reading, because the byte count and the helper threads of the first belong to
            // the sealing pass.
            TestReading checking(way.block, way.workers);
            seal::ReadOptions read;
            read.reading = &checking;
            const seal::Finding found = seal::Check(path, read);
            EXPECT_EQ(found.state, SEAL_GOOD) << what;
            EXPECT_FALSE(found.failure) << what;
            EXPECT_EQ(found.crc, outcome.crc) << what;
            EXPECT_EQ(found.stamp, outcome.stamp) << what;
            // The check reports the length of the whole file, whereas the sealing reported the
            // content alone: 4152 against 4096.
            EXPECT_EQ(found.length, length + 56) << what;
        }
    }
}

TEST_F(SealEngineTest, FindingsOfTheCheckAndTheProbe)
{
    const std::string sealed = Make("sealed.avi", 5000);
    ASSERT_EQ(seal::Seal(sealed, {}).result, seal::SealResult::kSealed);
    Bytes bytes = ReadAll(sealed);
    // One flipped bit inside the 5000 content bytes leaves the trailer readable but changes the
    // checksum, since CRC-32 detects every single-bit error.
    bytes[4000] ^= 1;
    const std::string changed = dir.File("changed.avi");
    WriteAll(changed, bytes);
    Bytes small = PatternBytes(30);
    // Puts the mark 8 bytes before the end of a file of 30 bytes, which cannot hold a trailer of
    // 56. The probe reports a seal from this, while the check finds the file too short and calls
    // it bad.
    std::memcpy(small.data() + 22, "QTSV", 4);
    const std::string shortSealed = dir.File("short.avi");
    WriteAll(shortSealed, small);
    std::filesystem::create_directory(dir.File("folder.avi"));

    // The state, step and error are what the check must find; probed is what the probe must find
    // on the same file.
    struct Case {
        std::string path;
        SealState state;
        seal::Step step;
        int error;
        SealState probed;
    } cases[] = {
        {Make("plain.avi", 700), SEAL_NONE, seal::Step::kNone, 0, SEAL_NONE},
        {sealed, SEAL_GOOD, seal::Step::kNone, 0, SEAL_PRESENT},
        {changed, SEAL_BAD, seal::Step::kNone, 0, SEAL_PRESENT},
        {shortSealed, SEAL_BAD, seal::Step::kTooShort, EINVAL, SEAL_PRESENT},
        {Make("tiny.avi", 7), SEAL_NONE, seal::Step::kTooShort, EINVAL, SEAL_NONE},
        {dir.File("missing.avi"), SEAL_NONE, seal::Step::kOpen, ENOENT, SEAL_NONE},
        {dir.File("folder.avi"), SEAL_NONE, seal::Step::kOpen, EISDIR, SEAL_NONE},
    };
    for (const Case& c : cases) {
        const seal::Finding found = seal::Check(c.path, {});
        EXPECT_EQ(found.state, c.state) << c.path;
        EXPECT_EQ(found.failure.step, c.step) << c.path;
        EXPECT_EQ(found.failure.error, c.error) << c.path;
        if (found.failure) {
            EXPECT_EQ(found.failure.path, c.path);
        }
        const seal::Finding probed = seal::Probe(c.path);
        // A failed probe is judged only by its step, below.
        if (!probed.failure) {
            EXPECT_EQ(probed.state, c.probed) << c.path;
        }
        // The probe fails at the same step as the check, except for short.avi: the check needs a
        // whole trailer there, but the probe is content with the mark. For tiny.avi, with 7 bytes,
        // both fail as too short.
        EXPECT_EQ(probed.failure.step, c.step == seal::Step::kTooShort && c.probed == SEAL_PRESENT ? seal::Step::kNone : c.step)
            << c.path;
    }
}

TEST_F(SealEngineTest, WhatThePassLeavesAlone)
{
    const std::string path = Make("a.avi", 3000);
    ASSERT_EQ(seal::Seal(path, {}).result, seal::SealResult::kSealed);
    const Bytes once = ReadAll(path);
    // Without force a sealed file is recognised and not written to, as the byte comparison
    // confirms.
    EXPECT_EQ(seal::Seal(path, {}).result, seal::SealResult::kAlreadySealed);
    EXPECT_EQ(ReadAll(path), once);

    seal::SealOptions force;
    force.force = true;
    // Force appends and does not replace: 3000 bytes became 3056 with the first seal and are 3112
    // now.
    ASSERT_EQ(seal::Seal(path, force).result, seal::SealResult::kSealed);
    EXPECT_EQ(ReadAll(path).size(), once.size() + 56) << "the old trailer is content now";

    // Stopped in order before the first byte, and side by side after some blocks.
    for (unsigned workers : {1u, 4u}) {
        const std::string other = Make("b.avi", 64 * 4096);
        // One worker has a limit of 0. Four workers stop once 5 blocks of the 64 are counted, and
        // the file is long enough for its reading to be shared. In both cases the unchanged size
        // shows that no part of a trailer was written.
        TestReading stopping(4096, workers, workers == 1 ? 0 : 5 * 4096);
        seal::SealOptions options;
        options.reading = &stopping;
        EXPECT_EQ(seal::Seal(other, options).result, seal::SealResult::kStopped) << workers;
        EXPECT_EQ(std::filesystem::file_size(other), 64u * 4096u) << workers;
    }
}

TEST_F(SealEngineTest, OnlyRiffAviFilesWhenAsked)
{
    // Only the marks at offsets 0 and 8 are set. The RIFF size between them keeps its pattern
    // bytes, and the file is still accepted.
    Bytes avi = PatternBytes(500);
    std::memcpy(avi.data(), "RIFF", 4);
    std::memcpy(avi.data() + 8, "AVI ", 4);
    const std::string recording = dir.File("cam.avi");
    WriteAll(recording, avi);
    Bytes list(avi);
    // This file keeps the RIFF mark and is named .avi, so its refusal shows that the form type at
    // offset 8 decides and not the name.
    std::memcpy(list.data() + 8, "WAVE", 4);
    const std::string wave = dir.File("sound.avi");
    WriteAll(wave, list);
    const std::string text = Make("sums.txt", 500);

    seal::SealOptions options;
    options.onlyAvi = true;
    EXPECT_EQ(seal::Seal(recording, options).result, seal::SealResult::kSealed);
    for (const std::string& path : {wave, text}) {
        const seal::SealOutcome outcome = seal::Seal(path, options);
        EXPECT_EQ(outcome.failure.step, seal::Step::kNotAvi) << path;
        EXPECT_EQ(std::filesystem::file_size(path), 500u) << path;
    }
    EXPECT_EQ(seal::Seal(text, {}).result, seal::SealResult::kSealed) << "without the option any file";
}

TEST_F(SealEngineTest, OpenRefusalsSayWhichCheckRefused)
{
    const std::string readOnly = Make("ro.avi", 500);
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    seal::SealOutcome outcome = seal::Seal(readOnly, {});
    EXPECT_EQ(outcome.failure.step, seal::Step::kOpen);
    EXPECT_EQ(outcome.failure.refusal, win32::OpenFailure::kReadOnly);
    // Sealing has to open the file for writing, but checking does not, so the same file is refused
    // above and read here.
    EXPECT_EQ(seal::Check(readOnly, {}).state, SEAL_NONE) << "reading a read-only file is fine";

    const std::string held = Make("held.avi", 500);
    // The other process denies nothing to others, so the refusal has to come from the engine's own
    // opening, which does not put up with a writer.
    testing_support::OtherProcessHolding writer(held, CFile::modeWrite | CFile::shareDenyNone);
    // If the other process had not opened the file, there would be no conflict and the checks
    // below would mean nothing.
    ASSERT_TRUE(writer.opened());
    outcome = seal::Seal(held, {});
    EXPECT_EQ(outcome.failure.refusal, win32::OpenFailure::kShareViolation);
    EXPECT_EQ(outcome.failure.error, EBUSY);
    // The check refuses a file with a writer too.
    EXPECT_EQ(seal::Check(held, {}).failure.refusal, win32::OpenFailure::kShareViolation);
}

// A consumer sees every byte of the file in order, the trailer last: the sealed file when
// sealing, the file as it is when checking.
TEST_F(SealEngineTest, AConsumerSeesTheWholeFileInOrder)
{
    // 163857 bytes, ten times the four blocks from which reading is shared, so only the consumer
    // can be what keeps this pass in order.
    const std::string path = Make("c.avi", 40 * 4096 + 17);
    const Bytes content = ReadAll(path);
    Collector sealingSaw;
    TestReading side(4096, 4);  // a consumer makes the reading go in order all the same
    seal::SealOptions options;
    options.reading = &side;
    options.consumers = {&sealingSaw};
    ASSERT_EQ(seal::Seal(path, options).result, seal::SealResult::kSealed);
    // The file is read back after sealing, so equality means that the consumer was given the
    // trailer as well as the content.
    EXPECT_EQ(sealingSaw.seen, ReadAll(path));
    EXPECT_EQ(side.shared, 0);

    Collector checkingSaw;
    seal::ReadOptions read;
    read.consumers = {&checkingSaw};
    EXPECT_EQ(seal::Check(path, read).state, SEAL_GOOD);
    EXPECT_EQ(checkingSaw.seen, ReadAll(path));
    // The first part equals what was there before the sealing, which therefore only appended.
    EXPECT_EQ(Bytes(checkingSaw.seen.begin(), checkingSaw.seen.begin() + long(content.size())), content);
}

// The step after the trailer runs on a file that already holds its whole trailer; its failure
// fails the file and names its own path, and the trailer stays.
TEST_F(SealEngineTest, TheStepAfterTheTrailer)
{
    // Stands in for a step such as signing. It copies the file as it is on disk at the moment of
    // the call, so the test can judge what such a step would find, and it fails on request.
    class After : public seal::AfterTrailer {
    public:
        seal::Failure Finish(const std::string& path, uint64_t sealedLength) override
        {
            onDisk = ReadAll(path);
            length = sealedLength;
            if (!fail) return {};
            // Names a path other than the sealed file's, to show that the engine passes it on
            // unchanged.
            return seal::Failure{seal::Step::kAfterTrailer, path + ".sig", ENOSPC, win32::OpenFailure::kNone};
        }
        bool fail = false;
        Bytes onDisk;
        uint64_t length = 0;
    } after;
    const std::string path = Make("s.avi", 9000);
    seal::SealOptions options;
    options.afterTrailer = &after;
    const seal::SealOutcome sealed = seal::Seal(path, options);
    ASSERT_EQ(sealed.result, seal::SealResult::kSealed);
    // The step is given the length with the trailer: 9000 + 56.
    EXPECT_EQ(after.length, 9056u);
    ASSERT_EQ(after.onDisk.size(), 9056u);
    EXPECT_EQ(ZlibSealCrc(after.onDisk), sealed.crc);

    // The options hold a pointer to this object, so setting the flag is enough to make the next
    // pass fail.
    after.fail = true;
    const std::string second = Make("t.avi", 9000);
    const seal::SealOutcome failed = seal::Seal(second, options);
    EXPECT_EQ(failed.result, seal::SealResult::kFailed);
    // The result alone would not tell this file from one that was left unsealed; this flag does.
    EXPECT_TRUE(failed.trailerWritten);
    EXPECT_EQ(failed.failure.step, seal::Step::kAfterTrailer);
    EXPECT_EQ(failed.failure.path, second + ".sig");
    EXPECT_EQ(seal::Check(second, {}).state, SEAL_GOOD) << "the file is sealed, the step after it failed";
}
