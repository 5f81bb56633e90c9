#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "seal/run_outcomes.h"
#include "tests/seal/seal_fixture.h"
#include "tests/support/tmpfs.h"

namespace {

using Report = std::pair<int, int>;

class RecordingSink : public IItemStatusSink {
public:
    void SetItemStatus(int index, int status) override
    {
        reports.emplace_back(index, status);
        if (onReport) onReport(index, status);
    }
    std::vector<Report> reports;
    std::function<void(int, int)> onReport;
};

class RunJobTest : public seal_testing::SealFixture {
protected:
    // A job of files with these sizes, in order.
    void MakeJob(std::initializer_list<size_t> sizes)
    {
        // Numbering starts again at f0 with each call, so a second job writes the same names with
        // fresh, unsealed content.
        int n = 0;
        for (size_t size : sizes) doc.m_arrPaths.push_back(MakeFile("f" + std::to_string(n++) + ".avi", size));
        doc.m_nFileCount = UINT(doc.m_arrPaths.size());
    }
    uint64_t Size(int i) const { return std::filesystem::file_size(doc.m_arrPaths[size_t(i)]); }

    RecordingSink sink;
};

constexpr int P = ITEM_PROCESSING, A = ITEM_ABORTED, S = ITEM_SUCCESS, F = ITEM_FAILED;

}  // namespace

TEST_F(RunJobTest, ThreeFilesInOrder)
{
    MakeJob({100, 200, 300});
    std::vector<std::string> flagsAtUpdates;
    // The busy flag must be set before the first update and cleared before the last, or a view
    // that reads it would be left with the wrong state.
    view.onUpdate = [&] { flagsAtUpdates.push_back(doc.m_bBusy ? "busy" : "idle"); };
    doc.m_nFailedCount = 4;
    ASSERT_TRUE(doc.RunJob(&sink));
    EXPECT_EQ(sink.reports, (std::vector<Report>{{0, P}, {0, S}, {1, P}, {1, S}, {2, P}, {2, S}}));
    EXPECT_EQ(doc.m_nResumeIndex, 3u);
    EXPECT_TRUE(doc.m_bDone && doc.m_bCompleted);
    EXPECT_FALSE(doc.m_bBusy);
    // RunJob leaves the failures of earlier runs in the count.
    EXPECT_EQ(doc.m_nFailedCount, 4u);
    EXPECT_EQ(flagsAtUpdates.front(), "busy");
    EXPECT_EQ(flagsAtUpdates.back(), "idle");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Size(i), 100u * (i + 1) + 56);
}

TEST_F(RunJobTest, AFileThatCannotBeOpenedFailsAndTheRunGoesOn)
{
    MakeJob({100, 200, 300});
    chmod(doc.m_arrPaths[1].c_str(), 0444);
    doc.RunJob(&sink);
    EXPECT_EQ(sink.reports, (std::vector<Report>{{0, P}, {0, S}, {1, P}, {1, F}, {2, P}, {2, S}}));
    EXPECT_EQ(doc.m_nFailedCount, 1u);
    // A later success moves the position past the failed file.
    EXPECT_EQ(doc.m_nResumeIndex, 3u);
    EXPECT_TRUE(doc.m_bCompleted);
}

TEST_F(RunJobTest, AbortDuringTheSecondFileAndTheRunAfter)
{
    MakeJob({100, 50000, 300});
    // Checks come every 4096 bytes, so the 50000-byte file gives the callback its turn while the
    // 100-byte one ends before any.
    onCheck = [&](int) {
        if (sink.reports.back() == Report{1, P}) doc.m_bContinue = FALSE;  // the Abort button
    };
    doc.RunJob(&sink);
    EXPECT_EQ(sink.reports, (std::vector<Report>{{0, P}, {0, S}, {1, P}, {1, A}}));
    // Still the number of the last sealed file, so the next run goes over f0 again and finds it
    // sealed.
    EXPECT_EQ(doc.m_nResumeIndex, 1u);
    EXPECT_FALSE(doc.m_bCompleted || doc.m_bDone);
    EXPECT_EQ(Size(1), 50000u);
    EXPECT_EQ(Size(2), 300u);

    onCheck = nullptr;
    sink.reports.clear();
    // m_bContinue is not set back here, so RunJob has to do that itself.
    doc.RunJob(&sink);
    EXPECT_EQ(sink.reports, (std::vector<Report>{{0, P}, {0, S}, {1, P}, {1, S}, {2, P}, {2, S}}));
    EXPECT_EQ(Size(0), 156u) << "the first file is skipped, not sealed twice";
    EXPECT_EQ(Size(1), 50056u);
    EXPECT_TRUE(doc.m_bCompleted);
}

TEST_F(RunJobTest, ResumePositions)
{
    // Position 0 counts as 1, 2 starts at index 1, and 5 lies past the end, where nothing runs and
    // the job still completes.
    struct Case {
        UINT resume;
        std::vector<Report> reports;
    } cases[] = {
        {0, {{0, P}, {0, S}, {1, P}, {1, S}}},
        {2, {{1, P}, {1, S}}},
        {5, {}},
    };
    for (const Case& c : cases) {
        doc.m_arrPaths.clear();
        MakeJob({100, 200});
        sink.reports.clear();
        // A run on a completed job would only clear the flags.
        doc.m_bCompleted = FALSE;
        doc.m_nResumeIndex = c.resume;
        doc.RunJob(&sink);
        EXPECT_EQ(sink.reports, c.reports) << c.resume;
        EXPECT_TRUE(doc.m_bCompleted) << c.resume;
    }
}

TEST_F(RunJobTest, ARunOnACompletedJobAndTheOneAfter)
{
    MakeJob({100, 200, 300});
    doc.RunJob(&sink);
    sink.reports.clear();

    doc.RunJob(&sink);
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_FALSE(doc.m_bCompleted);
    EXPECT_FALSE(doc.m_bDone);

    doc.m_bForceReseal = TRUE;
    doc.RunJob(&sink);
    // The position is still 3, so just index 2 runs; forced, it gets a second trailer, 300 + 112 =
    // 412 bytes.
    EXPECT_EQ(sink.reports, (std::vector<Report>{{2, P}, {2, S}}));
    EXPECT_EQ(Size(2), 300u + 2 * 56);
    EXPECT_TRUE(doc.m_bCompleted);

    // An empty job stays completed.
    CMeskerDoc empty;
    empty.OnNewDocument();
    empty.RunJob(&sink);
    empty.RunJob(&sink);
    EXPECT_TRUE(empty.m_bCompleted && empty.m_bDone);
}

TEST_F(RunJobTest, FailedAndAbortedFilesAndTheResumePosition)
{
    // First sealed, second failed, third aborted: resume at 1, the second is tried again.
    MakeJob({100, 200, 50000});
    chmod(doc.m_arrPaths[1].c_str(), 0444);
    onCheck = [&](int) { doc.m_bContinue = FALSE; };
    doc.RunJob(&sink);
    EXPECT_EQ(sink.reports, (std::vector<Report>{{0, P}, {0, S}, {1, P}, {1, F}, {2, P}, {2, A}}));
    EXPECT_EQ(doc.m_nResumeIndex, 1u);
    chmod(doc.m_arrPaths[1].c_str(), 0644);
    onCheck = nullptr;
    sink.reports.clear();
    doc.RunJob(&sink);
    EXPECT_EQ(sink.reports[3], (Report{1, S}));
    EXPECT_EQ(doc.m_nFailedCount, 1u) << "failures count over runs";
}

TEST_F(RunJobTest, AFailedTrailerWriteStopsAtTheNextFile)
{
    const std::string mnt = dir.File("mnt");
    std::filesystem::create_directory(mnt);
    if (auto why = testing_support::MountTmpfs(mnt, 8192); !why.empty()) GTEST_SKIP() << why;
    for (int i = 0; i < 2; ++i) {
        doc.m_arrPaths.push_back(mnt + "/f" + std::to_string(i) + ".avi");
        testing_support::WriteAll(doc.m_arrPaths.back(), testing_support::PatternBytes(4096));
    }
    // Two files of 4096 bytes fill the 8192-byte disk, leaving no room for a trailer. The failed
    // write clears m_bContinue, which RunJob does not set again between files, so f1 is reported
    // as aborted.
    doc.m_nFileCount = 2;
    doc.RunJob(&sink);
    EXPECT_EQ(sink.reports, (std::vector<Report>{{0, P}, {0, F}, {1, P}, {1, A}}));
    EXPECT_EQ(doc.m_nFailedCount, 1u);
    EXPECT_FALSE(doc.m_bCompleted);
    EXPECT_EQ(Size(0), 4096u);
    EXPECT_EQ(Size(1), 4096u);
    testing_support::UnmountTmpfs(mnt);
}

TEST_F(RunJobTest, AllAlreadySealed)
{
    MakeJob({100, 200});
    doc.RunJob(&sink);
    // Puts the job back as if unfinished; sealed files then report success without growing.
    doc.m_bCompleted = FALSE;
    doc.m_nResumeIndex = 1;
    sink.reports.clear();
    doc.RunJob(&sink);
    EXPECT_EQ(sink.reports, (std::vector<Report>{{0, P}, {0, S}, {1, P}, {1, S}}));
    EXPECT_EQ(Size(0), 156u);
    EXPECT_EQ(Size(1), 256u);
}

// Mesker's exit status: the last run of each job counts, also once the job is gone.
TEST_F(RunJobTest, TheExitStatusIsTheWorstOfEachJobsLastRun)
{
    EXPECT_EQ(seal::SessionExitStatus(), seal::kExitSealed) << "no run";
    MakeJob({100, 50000});
    onCheck = [&](int) { doc.m_bContinue = FALSE; };  // Abort in the first file
    doc.RunJob(&sink);
    EXPECT_EQ(seal::SessionExitStatus(), seal::kExitIncomplete);
    onCheck = nullptr;
    doc.RunJob(&sink);  // the job goes to its end after all
    EXPECT_EQ(seal::SessionExitStatus(), seal::kExitSealed);
    doc.RunJob(&sink);  // Encode on the completed job only clears its completion
    EXPECT_FALSE(doc.m_bCompleted);
    EXPECT_EQ(seal::SessionExitStatus(), seal::kExitSealed);

    {
        CMeskerDoc other;
        other.OnNewDocument();
        other.m_arrPaths = {MakeFile("ro.avi", 100)};
        other.m_nFileCount = 1;
        chmod(other.m_arrPaths[0].c_str(), 0444);
        other.RunJob(&sink);
        EXPECT_EQ(other.m_nFailedCount, 1u);
        EXPECT_EQ(seal::SessionExitStatus(), seal::kExitFailedFile);
    }
    EXPECT_EQ(seal::SessionExitStatus(), seal::kExitFailedFile) << "the closed job's last run still counts";
}
