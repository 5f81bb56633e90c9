#include <gtest/gtest.h>

#include <filesystem>

#include "framework/win_app.h"
#include "tests/seal/seal_fixture.h"
#include "tests/support/program.h"

namespace {

class FileListTest : public seal_testing::SealFixture {
protected:
    // a.avi unsealed 1000 bytes, b.avi sealed, c.avi unsealed 24 bytes.
    void MakeFolder()
    {
        a = MakeFile("a.avi", 1000);
        b = MakeFile("b.avi", 500);
        ASSERT_TRUE(doc.SealFile(b));
        c = MakeFile("c.avi", 24);
        MakeFile("other.txt", 10);
    }
    // Takes a copy so that the document's list stays as it is; the tests do not depend on the
    // order in which matches are found.
    std::vector<std::string> Sorted(std::vector<std::string> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
    std::string a, b, c;
};

}  // namespace

TEST_F(FileListTest, PatternTakesTheUnsealedMatches)
{
    MakeFolder();
    const std::string pattern = dir.File("*.avi");
    CMeskerDoc job;
    ASSERT_TRUE(job.OnOpenDocument(pattern.c_str()));
    EXPECT_EQ(Sorted(job.m_arrPaths), (std::vector<std::string>{a, c}));
    EXPECT_EQ(job.m_nFileCount, 2u);
    EXPECT_EQ(job.m_nTotalBytes, 1024u);
    EXPECT_EQ(job.m_strFileName, pattern);
    EXPECT_TRUE(boxes.boxes.empty());
}

// A pattern's job lists its files in the order the shell lists the same pattern.
TEST_F(FileListTest, APatternsFilesComeInTheOrderTheShellListsThem)
{
    for (const char* name : {"b.avi", "Zed.avi", "a.avi", "_x.avi", "10.avi", "9.avi", "B.avi", "x y.avi"})
        MakeFile(name, 10);
    testing_support::Command shell;
    shell.argv = {"bash", "-c", "printf '%s\\n' \"$0\"/*.avi", dir.path().string()};
    const testing_support::ProgramResult listed = testing_support::RunProgram(shell);
    CMeskerDoc job;
    ASSERT_TRUE(job.OnOpenDocument(dir.File("*.avi").c_str()));
    std::string lines;
    for (const std::string& path : job.m_arrPaths) lines += path + "\n";
    EXPECT_EQ(lines, listed.out);
    EXPECT_EQ(job.m_arrPaths.size(), 8u);
}

TEST_F(FileListTest, ForcedResealingTakesSealedFilesToo)
{
    MakeFolder();
    fw::SetProcessCommandLine("Mesker", {"/morva", "/do"});
    CMeskerDoc job;
    job.OnOpenDocument(dir.File("*.avi").c_str());
    EXPECT_EQ(Sorted(job.m_arrPaths), (std::vector<std::string>{a, b, c}));
    // b.avi counts with its trailer, 500 + 56 bytes.
    EXPECT_EQ(job.m_nTotalBytes, 1024u + 556u);
}

TEST_F(FileListTest, ForcedResealingIsNeverReadFromAPath)
{
    // The path holds "/DO", the same letters as the switch, so a plain search through the
    // arguments would force resealing.
    std::filesystem::create_directories(dir.path() / "DOwnloads");
    const std::string inside = (dir.path() / "DOwnloads" / "x.avi").string();
    testing_support::WriteAll(inside, testing_support::PatternBytes(10));
    fw::SetProcessCommandLine("Mesker", {inside});
    CMeskerDoc job;
    job.OnNewDocument();
    EXPECT_FALSE(job.m_bForceReseal);
    // Here the letters sit inside a switch argument, with text before and after them, and do
    // count.
    fw::SetProcessCommandLine("Mesker", {"/ARUN/DOX"});
    job.ResetJob();
    EXPECT_TRUE(job.m_bForceReseal);
}

TEST_F(FileListTest, PlainPathsAndPatternsThatMatchNothing)
{
    MakeFolder();
    struct Case {
        std::string path;
        std::vector<std::string> files;
    } cases[] = {
        {a, {a}},
        {b, {}},  // sealed
        {dir.File("A.AVI"), {a}},  // letter case does not matter
        {dir.File("*.mov"), {}},
        {dir.File("nofolder/*.avi"), {}},
        {dir.File("?.AVI"), {a, c}},
    };
    for (const Case& cs : cases) {
        CMeskerDoc job;
        ASSERT_TRUE(job.OnOpenDocument(cs.path.c_str())) << cs.path;
        EXPECT_EQ(Sorted(job.m_arrPaths), cs.files) << cs.path;
        EXPECT_EQ(job.m_nFileCount, cs.files.size());
        // The name stays as it was asked for, so A.AVI is kept here while the list holds a.avi.
        EXPECT_EQ(job.m_strFileName, cs.path);
    }
}

TEST_F(FileListTest, UpperCaseNamesMatchALowerCasePattern)
{
    const std::string big = MakeFile("CLIP01.AVI", 10);
    const std::string hidden = MakeFile(".clip02.avi", 10);
    CMeskerDoc job;
    job.OnOpenDocument(dir.File("*.avi").c_str());
    EXPECT_EQ(Sorted(job.m_arrPaths), Sorted({big, hidden}));
}

TEST_F(FileListTest, AnUnreadableFileAfterASealedOneCountsAsUnsealed)
{
    const std::string sealed = MakeFile("a.avi", 100);
    ASSERT_TRUE(doc.SealFile(sealed));
    const std::string tiny = MakeFile("b.avi", 3);  // the probe cannot read its footer
    CMeskerDoc job;
    job.OnOpenDocument(dir.File("*.avi").c_str());
    // The failed probe leaves the seal state alone, so a state carried over from a.avi would drop
    // b.avi from the list as sealed.
    EXPECT_EQ(job.m_arrPaths, std::vector<std::string>{tiny});
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Seek failed on " + tiny});
}

TEST_F(FileListTest, TotalWrapsModulo4GiB)
{
    const std::string big = dir.File("big.avi");
    testing_support::WriteAll(big, {1});
    std::filesystem::resize_file(big, (uint64_t(1) << 32) + 100);  // sparse
    doc.m_nTotalBytes = 0xFFFFFFF0u;
    EXPECT_TRUE(doc.AddFileByPath(big));
    // The 32-bit sum wraps: 2^32 - 16 plus 2^32 + 100 leaves 84. The second document starts from 0
    // and keeps 100.
    EXPECT_EQ(doc.m_nTotalBytes, 0xFFFFFFF0u + 100u);
    CMeskerDoc job;
    job.OnOpenDocument(big.c_str());
    EXPECT_EQ(job.m_nTotalBytes, 100u);
}

TEST_F(FileListTest, AddFileByPath)
{
    const std::string f = MakeFile("f.avi", 5000);
    doc.m_nTotalBytes = 1000;
    doc.m_nFileCount = 3;
    doc.m_nProgress = 40;
    EXPECT_TRUE(doc.AddFileByPath(f));
    EXPECT_EQ(doc.m_nTotalBytes, 6000u);
    EXPECT_EQ(doc.m_nProgress, 0);
    EXPECT_EQ(doc.m_strFileName, f);
    // A success changes the total, the progress and the name, but neither the count nor the list.
    EXPECT_EQ(doc.m_nFileCount, 3u);
    EXPECT_TRUE(doc.m_arrPaths.empty());

    // One failure throws away the whole sum so far, not just the missing file's share.
    EXPECT_FALSE(doc.AddFileByPath(dir.File("missing.avi")));
    EXPECT_EQ(doc.m_nFileCount, 0u);
    EXPECT_EQ(doc.m_nTotalBytes, 0u);
    EXPECT_EQ(doc.m_strFileName, "");
    EXPECT_FALSE(doc.m_bPathValid);
}

// The application gives every open document its idle turn; two failures before it give one box.
TEST_F(FileListTest, FailedPathsAreReportedOnceAtTheNextIdleTurn)
{
    CWinApp app;
    auto* t = new CDocTemplate(129, RUNTIME_CLASS(CMeskerDoc), nullptr, nullptr);
    app.AddDocTemplate(t);
    t->AddDocument(&doc);
    doc.AddFileByPath(dir.File("x.avi"));
    doc.AddFileByPath(dir.File("y.avi"));
    EXPECT_TRUE(boxes.boxes.empty());
    // The first turn shows the box and sets m_bPathValid back, so the second has nothing to
    // report.
    app.OnIdle(0);
    app.OnIdle(0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The path or file name error occur.");
    EXPECT_EQ(boxes.boxes[0].type, MB_OK | MB_ICONHAND);
    EXPECT_TRUE(doc.m_bPathValid);
    t->RemoveDocument(&doc);
}

TEST_F(FileListTest, ResetJobKeepsThePaths)
{
    for (int i = 0; i < 5; ++i) doc.m_arrPaths.push_back(MakeFile("f" + std::to_string(i), 10));
    doc.m_nFileCount = 5;
    doc.m_nTotalBytes = 50;
    doc.m_nResumeIndex = 4;
    doc.m_nFailedCount = 2;
    doc.m_nProgress = 80;
    doc.m_bContinue = FALSE;
    // Zeroed so that the check below proves ResetJob writes the magic again. 0x56535451 stored low
    // byte first gives the letters QTSV.
    doc.m_dwSealMagic = 0;
    doc.ResetJob();
    EXPECT_EQ(doc.m_nFileCount, 0u);
    EXPECT_EQ(doc.m_nTotalBytes, 0u);
    // Resume positions count from 1, so this is the first file.
    EXPECT_EQ(doc.m_nResumeIndex, 1u);
    EXPECT_EQ(doc.m_nFailedCount, 0u);
    EXPECT_EQ(doc.m_nProgress, 0);
    EXPECT_TRUE(doc.m_bContinue);
    EXPECT_EQ(doc.m_dwSealMagic, 0x56535451u);
    EXPECT_EQ(doc.m_arrPaths.size(), 5u);
}
