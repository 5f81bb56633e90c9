#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>

#include "framework/file.h"
#include "seal/engine/seal_trailer.h"
#include "tests/seal/seal_fixture.h"
#include "tests/support/other_process.h"
#include "tests/support/tmpfs.h"

using testing_support::ReadAll;

namespace {

// What a byte-by-byte pass does, as a trace of progress updates ("P<value>") and message checks
// ("C"), stopping after the stopAfter-th event when that is given.
std::vector<std::string> ModelTrace(uint64_t length, size_t stopAfter = SIZE_MAX)
{
    std::vector<std::string> trace;
    // Progress marks lie a tenth of the length apart, the first at a quarter step: for 1000 bytes
    // at 25, 125, up to 925. Below 40 bytes the first mark is 0, which a count from 1 does not
    // meet, so there are none.
    const uint64_t step = length / 10;
    uint64_t mark = step / 4, pumpAt = 4096;
    for (uint64_t count = 1; count <= length && trace.size() < stopAfter; ++count) {
        if (count == mark) {
            trace.push_back("P" + std::to_string(int(double(mark) / double(length) * 100.0)));
            mark += step;
            // Ends here so that a check due at the same byte is not added after the stop.
            if (trace.size() >= stopAfter) break;
        }
        if (count == pumpAt) {
            trace.push_back("C");
            pumpAt += 4096;
        }
    }
    return trace;
}

class SealFileTest : public seal_testing::SealFixture {
protected:
    // Runs the pass on a new file of `length` bytes, tracing its events; stops after the
    // stopAfter-th event by clearing m_bContinue as the Abort button does.
    BOOL Trace(uint64_t length, size_t stopAfter = SIZE_MAX)
    {
        path = MakeFile("f.avi", length);
        trace.clear();
        auto event = [&](std::string what) {
            trace.push_back(std::move(what));
            if (trace.size() == stopAfter) doc.m_bContinue = FALSE;
        };
        view.onUpdate = [&] { event("P" + std::to_string(doc.m_nProgress)); };
        onCheck = [&](int) { event("C"); };
        return doc.SealFile(path);
    }

    std::string path;
    std::vector<std::string> trace;
};

std::vector<int> Values(std::initializer_list<int> v)
{
    return v;
}

}  // namespace

TEST_F(SealFileTest, ProgressMarksOfSmallFiles)
{
    // For 45 bytes the step is 4 and the marks are 1, 5, up to 45, twelve in all; for 400 the step
    // is 40 and the last mark is 370, shown as 92.
    struct Case {
        uint64_t length;
        std::vector<int> progress;
    } cases[] = {
        {45, Values({2, 11, 20, 28, 37, 46, 55, 64, 73, 82, 91, 100})},  // the last mark is the end
        {49, Values({2, 10, 18, 26, 34, 42, 51, 59, 67, 75, 83, 91, 100})},
        {399, Values({2, 12, 21, 31, 41, 51, 60, 70, 80, 90, 100})},
        {400, Values({2, 12, 22, 32, 42, 52, 62, 72, 82, 92})},
        {1000, Values({2, 12, 22, 32, 42, 52, 62, 72, 82, 92})},
        {8, {}},
        {39, {}},
    };
    for (const Case& c : cases) {
        view.progress.clear();
        ASSERT_TRUE(Trace(c.length)) << c.length;
        EXPECT_EQ(view.progress, c.progress) << c.length;
        // Reached at the end even where the last update showed less, as 92 for 1000 bytes, or
        // where there was none.
        EXPECT_EQ(doc.m_nProgress, 100) << c.length;
        EXPECT_EQ(std::filesystem::file_size(path), c.length + 56);
    }
}

TEST_F(SealFileTest, MessageChecksEvery4096Bytes)
{
    for (auto [length, expected] : {std::pair{4095, 0}, {4096, 1}, {8191, 1}, {8193, 2}}) {
        checks = 0;
        ASSERT_TRUE(Trace(uint64_t(length)));
        EXPECT_EQ(checks, expected) << length;
    }
}

// Runs of bytes go to the CRC in blocks; the order of updates and checks must stay the one of a
// byte-by-byte loop, also when the run is stopped at any of its events.
TEST_F(SealFileTest, EventsFallWhereAByteLoopPutsThem)
{
    // 40 is the shortest length with a mark, and 8192 ends right on a check.
    for (uint64_t length : {40u, 4097u, 8192u, 40000u, 100003u, (1u << 20) + 7u}) {
        ASSERT_TRUE(Trace(length));
        EXPECT_EQ(trace, ModelTrace(length)) << length;
    }
    const uint64_t length = 100003;
    // 10 marks and 24 checks make 34 events; the last is the check at byte 98304, so even that
    // stop comes 1699 bytes before the end.
    const size_t events = ModelTrace(length).size();
    for (size_t stop : {size_t(1), size_t(2), size_t(7), events / 2, events}) {
        ASSERT_TRUE(Trace(length, stop)) << "a stop is not a failure";
        EXPECT_EQ(trace, ModelTrace(length, stop)) << stop;
        EXPECT_FALSE(doc.m_bContinue);
        EXPECT_EQ(std::filesystem::file_size(path), length) << "a stopped file stays as it was";
        // SealFile does not set the flag back, and the next pass would stop before its first
        // event.
        doc.m_bContinue = TRUE;
    }
}

TEST_F(SealFileTest, StoppedBeforeTheFirstByteReadsOnlyTheFooter)
{
    doc.m_bContinue = FALSE;
    doc.m_nProgress = 37;
    ASSERT_TRUE(Trace(5000));
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(doc.m_nProgress, 37);
    EXPECT_EQ(std::filesystem::file_size(path), 5000u);
}

TEST_F(SealFileTest, SealedFilesAreSkippedUnlessForced)
{
    const std::string a = MakeFile("a.avi", 3000);
    ASSERT_TRUE(doc.SealFile(a));
    const auto once = ReadAll(a);

    view.progress.clear();
    doc.m_nProgress = 55;
    EXPECT_TRUE(doc.SealFile(a));
    EXPECT_EQ(ReadAll(a), once);
    EXPECT_EQ(doc.m_nProgress, 55);
    EXPECT_TRUE(view.progress.empty());

    doc.m_bForceReseal = TRUE;
    EXPECT_TRUE(doc.SealFile(a));
    const auto twice = ReadAll(a);
    ASSERT_EQ(twice.size(), once.size() + 56);
    EXPECT_TRUE(std::equal(once.begin(), once.end(), twice.begin()));
    std::vector<BYTE> covered = once;
    // The second checksum covers the whole sealed file, old trailer included, and then the new
    // time stamp, bytes 4 to 7 of the new trailer.
    covered.insert(covered.end(), twice.end() - 52, twice.end() - 48);
    EXPECT_EQ(SealRecord::Decode(twice.data() + once.size()).dwCrc, DWORD(crc32(0, covered.data(), uInt(covered.size()))));
}

TEST_F(SealFileTest, AFileEndingInTheMagicCountsAsSealed)
{
    auto bytes = testing_support::PatternBytes(100);
    // Eight bytes from the end is where the footer starts; the four bytes after the magic need not
    // match anything.
    std::copy_n("QTSV", 4, bytes.end() - 8);
    const std::string marked = dir.File("m.avi");
    testing_support::WriteAll(marked, bytes);
    EXPECT_TRUE(doc.SealFile(marked));
    EXPECT_EQ(std::filesystem::file_size(marked), 100u);
}

TEST_F(SealFileTest, FilesShorterThanTheFooterFailWithTheSeekText)
{
    for (size_t length : {0u, 1u, 7u}) {
        boxes.boxes.clear();
        const std::string shortFile = MakeFile("s.avi", length);
        EXPECT_FALSE(doc.SealFile(shortFile)) << length;
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"I/O error: Seek failed on " + shortFile}) << length;
        EXPECT_EQ(std::filesystem::file_size(shortFile), length);
    }
}

TEST_F(SealFileTest, FilesThatCannotBeOpenedFailSilently)
{
    const std::string ro = MakeFile("ro.avi", 5000);
    chmod(ro.c_str(), 0444);
    EXPECT_FALSE(doc.SealFile(ro));
    EXPECT_FALSE(doc.SealFile(dir.File("missing.avi")));

    // Another program holds this one open for writing.
    const std::string busy = MakeFile("busy.avi", 5000);
    {
        // The holder allows sharing, so the refusal comes from the sharing that SealFile itself
        // asks for.
        testing_support::OtherProcessHolding writer(busy, CFile::modeWrite | CFile::shareDenyNone);
        ASSERT_TRUE(writer.opened());
        EXPECT_FALSE(doc.SealFile(busy));
    }

    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(std::filesystem::file_size(ro), 5000u);
    EXPECT_EQ(std::filesystem::file_size(busy), 5000u);
}

// A full disk for real: the trailer does not fit. The user's file keeps its bytes and length.
TEST_F(SealFileTest, FullDiskLeavesTheFileAsItWas)
{
    const std::string mnt = dir.File("mnt");
    std::filesystem::create_directory(mnt);
    if (auto why = testing_support::MountTmpfs(mnt, 8192); !why.empty()) GTEST_SKIP() << why;
    // 8192 bytes: the record finds no room; 8144 bytes: the record fits, the footer does not.
    for (size_t length : {8192u, 8144u}) {
        boxes.boxes.clear();
        const std::string fullFile = mnt + "/full.avi";
        std::filesystem::remove(fullFile);
        // With 8144 bytes the 48-byte record ends at 8192, and the footer needs space the disk
        // does not have; the record already written must be cut off again.
        testing_support::WriteAll(fullFile, testing_support::PatternBytes(length));
        const auto before = ReadAll(fullFile);
        // A failed write clears the flag, and the next round needs it set.
        doc.m_bContinue = TRUE;
        EXPECT_FALSE(doc.SealFile(fullFile)) << length;
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"File save fail. \n\nThe floppy disk may be full. (L2)"});
        EXPECT_EQ(doc.m_nProgress, 0);
        EXPECT_FALSE(doc.m_bContinue);
        EXPECT_EQ(ReadAll(fullFile), before) << length;
    }
    testing_support::UnmountTmpfs(mnt);
}
