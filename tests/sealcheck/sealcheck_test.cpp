/*
 * Calls the program's main function within the test process, with string streams in place of
 * standard input, output and error, and compares the returned status and the text. The fixture
 * owns the folder and the streams, and each run clears the output streams first, so an expectation
 * sees the latest run only. The runs within a test build on one another: a file sealed by one is
 * skipped, checked, altered or sealed again later.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "tools/sealcheck/sealcheck.h"

namespace {

class SealcheckTest : public ::testing::Test {
protected:
    std::string MakeFile(const std::string& name, size_t size)
    {
        const std::string path = dir.File(name);
        testing_support::WriteAll(path, testing_support::RiffAviBytes(size, 7));
        return path;
    }

    int Run(std::vector<std::string> args)
    {
        // These pointers borrow from `args`, which is a copy that lives until the call returns.
        std::vector<const char*> argv{"sealcheck"};
        for (const auto& a : args) argv.push_back(a.c_str());
        out.str("");
        err.str("");
        return sealcheck::SealcheckMain(int(argv.size()), argv.data(), in, out, err);
    }
    testing_support::TempDir dir;
    std::istringstream in;
    std::ostringstream out, err;
};

}  // namespace

TEST_F(SealcheckTest, SealsAFolderThenReportsEveryState)
{
    const std::string a = MakeFile("a.avi", 3000), b = MakeFile("b.avi", 100);
    const std::string pattern = dir.File("*.avi");
    EXPECT_EQ(Run({"--seal", pattern}), 0);
    EXPECT_NE(out.str().find("SEALED\t" + a + "\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("SEALED\t" + b + "\n"), std::string::npos);

    EXPECT_EQ(Run({"--seal", pattern}), 0);
    EXPECT_NE(out.str().find("SKIPPED\t" + a + "\n"), std::string::npos) << out.str();

    EXPECT_EQ(Run({a, b}), 0);
    EXPECT_EQ(out.str(), "GOOD\t" + a + "\nGOOD\t" + b + "\n");

    auto bytes = testing_support::ReadAll(a);
    // Breaks the content and leaves the seal in place, so the file is BAD and not NONE.
    bytes[10] ^= 1;
    testing_support::WriteAll(a, bytes);
    const std::string plain = MakeFile("plain.avi", 50);
    EXPECT_EQ(Run({a, plain}), 1);
    EXPECT_EQ(out.str(), "BAD\t" + a + "\nNONE\t" + plain + "\n");

    EXPECT_EQ(Run({dir.File("missing.avi")}), 2);
    EXPECT_EQ(out.str(), "ERROR\t" + dir.File("missing.avi") + "\n");
}

TEST_F(SealcheckTest, ForceSealsAgainAndFailuresSetTheStatus)
{
    const std::string a = MakeFile("a.avi", 300);
    EXPECT_EQ(Run({"--seal", a}), 0);
    EXPECT_EQ(Run({"--seal", "--force", a}), 0);
    EXPECT_EQ(out.str(), "SEALED\t" + a + "\n");
    // Forcing adds a second seal behind the first and does not replace it: 300 + 2 * 56 = 412.
    EXPECT_EQ(std::filesystem::file_size(a), 300u + 112);

    const std::string empty = MakeFile("empty.avi", 0);
    EXPECT_EQ(Run({"--seal", empty}), 1);
    EXPECT_EQ(out.str(), "FAILED\t" + empty + "\n");
    EXPECT_EQ(Run({"--seal", dir.File("none-*.avi")}), 1);
    EXPECT_EQ(Run({"--bogus"}), 2);
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("--seal"), std::string::npos);
}
