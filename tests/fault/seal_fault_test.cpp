// Every file operation of the sealing pass, the probe and the verification, failed in turn.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <filesystem>

#include "framework/file_exception.h"
#include "seal/engine/failure_text.h"
#include "seal/engine/seal_engine.h"
#include "seal/engine/seal_trailer.h"
#include "tests/fault/fault_fs.h"
#include "tests/seal/seal_fixture.h"

using testing_support::PatternBytes;
using testing_support::ReadAll;
using testing_support::WriteAll;

namespace {

// 12388 bytes in all: three full buffers of 4096 and a last one of 100.
constexpr size_t kLength = 3 * 4096 + 100;  // four buffer fills, two message checks

struct Mode {
    const char* name;
    fault_fs::Kind kind;
    int err;
};
const Mode kModes[] = {
    {"EIO", fault_fs::Kind::kError, EIO},
    {"ENOSPC", fault_fs::Kind::kError, ENOSPC},
    {"short", fault_fs::Kind::kShort, 0},
};

// Builds the expected text through the framework's own mapping from errno to cause, so the tests
// do not repeat its wording.
std::string CauseText(int err, const std::string& path)
{
    return CFileException(CFileException::OsErrorToException(err), err, path).ErrorText();
}

// True when the file holds the original bytes and, after them, nothing or one whole valid seal.
::testing::AssertionResult UnchangedOrComplete(const std::vector<BYTE>& original, const std::vector<BYTE>& now)
{
    // The size is compared first, because std::equal reads as many bytes of now as original has.
    if (now.size() < original.size() || !std::equal(original.begin(), original.end(), now.begin()))
        return ::testing::AssertionFailure() << "the original bytes changed (size " << now.size() << ")";
    if (now.size() == original.size()) return ::testing::AssertionSuccess();
    // From here the file is longer than the original, so any length but one whole trailer is a
    // partial or repeated append.
    if (now.size() != original.size() + kSealTrailerSize)
        return ::testing::AssertionFailure() << "a partial trailer of " << now.size() - original.size() << " bytes";
    std::vector<BYTE> covered = original;
    // The CRC covers the original content followed by four bytes from inside the trailer, those
    // from 52 to 48 bytes before the end of the file.
    covered.insert(covered.end(), now.end() - 52, now.end() - 48);
    const DWORD crc = SealRecord::Decode(&now[original.size()]).dwCrc;
    if (crc != DWORD(crc32(0, covered.data(), uInt(covered.size()))))
        return ::testing::AssertionFailure() << "the trailer's CRC is wrong";
    return ::testing::AssertionSuccess();
}

class SealFaultTest : public seal_testing::SealFixture {
protected:
    // Runs `op` with the Nth file call failing, for N = 1, 2, ... until no call fails any more.
    template <class Op, class Check>
    int EveryCall(const Mode& mode, Op op, Check check)
    {
        // Returns the number of faults delivered: if op makes 25 counted calls, rounds 1 to 25
        // each fail one, round 26 ends the loop, and the result is 25. A change in op's behaviour
        // after a fault does not matter, as each round starts afresh.
        int injected = 0;
        for (long n = 1;; ++n) {
            // Boxes and file are put back before each round, so check sees the effects of this
            // round's fault alone. This happens before Arm, which keeps the set-up's own writes
            // out of the count.
            boxes.boxes.clear();
            WriteAll(path, original);
            fault_fs::Arm(dir.path().string(), n, mode.kind, mode.err);
            op();
            // Disarmed before check runs, because check reads the file below the same folder and
            // must not be counted or failed.
            fault_fs::Disarm();
            // Also holds for the last round, in which nothing failed.
            EXPECT_EQ(fault_fs::OpenDescriptors(), 0) << mode.name << " call " << n;
            if (!fault_fs::Fired()) break;
            ++injected;
            check(n, fault_fs::FiredCall());
        }
        return injected;
    }

    std::string path = dir.File("clip.avi");
    // A test may replace this with another starting content; EveryCall writes whatever it holds at
    // that time.
    std::vector<BYTE> original = PatternBytes(kLength);
};

}  // namespace

TEST_F(SealFaultTest, TheSealingPass)
{
    int injected = 0;
    for (const Mode& mode : kModes) {
        // Shared by reference: the operation stores its result here and the check of the same
        // round reads it.
        BOOL result = FALSE;
        injected += EveryCall(
            mode, [&] {
                // Set again each round, since a failed write leaves it FALSE, as the check below
                // expects.
                doc.m_bContinue = TRUE;
                result = doc.SealFile(path);
            },
            [&](long n, const std::string& call) {
                const auto now = ReadAll(path);
                // Asked after every fault, whichever call failed and whether or not sealing
                // reported success.
                EXPECT_TRUE(UnchangedOrComplete(original, now)) << mode.name << " " << call << " call " << n;
                // Half a transfer is a valid result of these calls, and the sealing must go on
                // with the rest. Other calls cannot be shortened, so in short mode they fail and
                // fall through to the failure checks.
                if (mode.kind == fault_fs::Kind::kShort && (call == "read" || call == "pread" || call == "write")) {
                    EXPECT_TRUE(result) << "a short transfer is not a failure: " << call << " call " << n;
                    EXPECT_EQ(now.size(), kLength + kSealTrailerSize);
                    return;
                }
                EXPECT_FALSE(result) << mode.name << " " << call << " call " << n;
                // ASSERT returns from this lambda alone, so it protects boxes[0] below while the
                // remaining rounds still run.
                ASSERT_EQ(boxes.boxes.size(), 1u) << mode.name << " " << call << " call " << n;
                const std::string& text = boxes.boxes[0].text;
                // The short mode carries no errno of its own; the calls it fails report EIO.
                const int err = mode.kind == fault_fs::Kind::kShort ? EIO : mode.err;
                if (call == "write") {
                    EXPECT_EQ(text, err == ENOSPC ? "File save fail. \n\nThe floppy disk may be full. (L2)" : "File save fail.");
                    // Stricter than the general check above, which would also accept a whole valid
                    // seal.
                    EXPECT_EQ(now.size(), kLength) << "a failed append leaves no stray bytes";
                    EXPECT_FALSE(doc.m_bContinue);
                    EXPECT_EQ(doc.m_nProgress, 0);
                } else {
                    // Calls other than write report the cause and the path in the general form.
                    EXPECT_EQ(text, "I/O error: " + CauseText(err, path)) << call << " call " << n;
                }
            });
    }
    std::printf("injected %d faults into the sealing pass\n", injected);
    // The sum over the three modes; it keeps the test from passing when no calls are seen.
    EXPECT_GT(injected, 20);
}

TEST_F(SealFaultTest, TheProbeAndTheVerification)
{
    WriteAll(path, original);
    ASSERT_TRUE(doc.SealFile(path));
    // From here the starting content is the sealed file, which EveryCall writes back before each
    // round.
    original = ReadAll(path);
    int injected = 0;
    for (const Mode& mode : kModes) {
        // The state starts as SEAL_PRESENT, so both SEAL_GOOD and SEAL_BAD must have been set by
        // the verification itself.
        injected += EveryCall(
            mode, [&] { doc.m_nSealState = SEAL_PRESENT, doc.VerifySeal(path); },
            [&](long n, const std::string& call) {
                EXPECT_EQ(ReadAll(path), original);
                EXPECT_TRUE(boxes.boxes.empty()) << "the verification shows nothing";
                if (mode.kind == fault_fs::Kind::kShort && (call == "read" || call == "pread")) {
                    EXPECT_EQ(doc.m_nSealState, SEAL_GOOD) << call << " call " << n;
                } else if (call != "close") {
                    // A failed read or seek must not leave the seal looking good. After a failed
                    // close the state is not judged.
                    EXPECT_EQ(doc.m_nSealState, SEAL_BAD) << mode.name << " " << call << " call " << n;
                }
            });
        // -1 marks a state the probe has not touched: a failed probe must leave it, and a probe
        // with a short read must replace it.
        injected += EveryCall(
            mode, [&] { doc.m_nSealState = -1, doc.ProbeSeal(path); },
            [&](long n, const std::string& call) {
                if (mode.kind == fault_fs::Kind::kShort && (call == "read" || call == "pread")) {
                    EXPECT_EQ(doc.m_nSealState, SEAL_PRESENT);
                } else if (call != "close") {
                    EXPECT_EQ(doc.m_nSealState, -1) << "a failed probe leaves the state " << call << " call " << n;
                    // Unlike the verification, a failed probe shows its error, in exactly one box.
                    ASSERT_EQ(boxes.boxes.size(), 1u);
                    EXPECT_EQ(boxes.boxes[0].text, CauseText(mode.kind == fault_fs::Kind::kShort ? EIO : mode.err, path));
                }
            });
    }
    std::printf("injected %d faults into the probe and the verification\n", injected);
}

// The share mode's own locks failing (a file system without open-file-description locks, the
// system's lock table full), each lock call in turn: the open names the locks as the step that
// failed, with their errno, the text says it was a locking failure, and the file is left as it
// was, by sealing and by checking alike.
TEST_F(SealFaultTest, AShareLockThatFailsIsReportedAndLeavesTheFileAsItWas)
{
    const std::string lockingText = "A locking violation occurred while accessing " + path + ".";
    int injected = 0;
    for (long n = 1;; ++n) {
        WriteAll(path, original);
        fault_fs::Arm(dir.path().string(), n, fault_fs::Kind::kError, ENOLCK, fault_fs::Counted::kShareLocks);
        // Calls the engine without the document, so the step, the refusal and the errno can be
        // compared directly.
        const seal::SealOutcome sealed = seal::Seal(path, {});
        fault_fs::Disarm();
        EXPECT_EQ(fault_fs::OpenDescriptors(), 0) << "call " << n;
        if (!fault_fs::Fired()) {
            // The round after the last lock call runs without a fault and must seal the file,
            // which shows that the refusals came from the locks.
            EXPECT_EQ(sealed.result, seal::SealResult::kSealed) << "call " << n;
            break;
        }
        ++injected;
        EXPECT_EQ(sealed.result, seal::SealResult::kFailed) << "lock call " << n;
        EXPECT_EQ(sealed.failure.step, seal::Step::kOpen) << "lock call " << n;
        EXPECT_EQ(sealed.failure.refusal, win32::OpenFailure::kShareLock) << "lock call " << n;
        EXPECT_EQ(sealed.failure.error, ENOLCK) << "lock call " << n;
        EXPECT_EQ(seal::FileErrorText(sealed.failure), lockingText);
        EXPECT_EQ(ReadAll(path), original) << "lock call " << n;
    }
    EXPECT_GE(injected, 2) << "the locks taken and the locks looked at";

    // Sealed once with no fault armed. Checking should leave the file alone, so the second loop
    // does not restore it, and a change made in one round would show in the comparison.
    ASSERT_TRUE(doc.SealFile(path));
    const std::vector<BYTE> sealedFile = ReadAll(path);
    for (long n = 1;; ++n) {
        fault_fs::Arm(dir.path().string(), n, fault_fs::Kind::kError, ENOLCK, fault_fs::Counted::kShareLocks);
        const seal::Finding checked = seal::Check(path, {});
        fault_fs::Disarm();
        if (!fault_fs::Fired()) {
            // The fault-free round must find the seal good, so the failures before it are due to
            // the locks.
            EXPECT_EQ(checked.state, SEAL_GOOD);
            break;
        }
        EXPECT_EQ(checked.failure.step, seal::Step::kOpen) << "lock call " << n;
        EXPECT_EQ(checked.failure.refusal, win32::OpenFailure::kShareLock) << "lock call " << n;
        EXPECT_EQ(checked.failure.error, ENOLCK) << "lock call " << n;
        EXPECT_EQ(ReadAll(path), sealedFile);
    }
}
