// sealcheck with several files at once: the same results, in the order named, as one at a time;
// a file named twice is sealed once; a full disk stops every file named after it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "tests/sealcheck/sealcheck_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmpfs.h"

namespace {

using seal_testing::RunSealcheck;
namespace fs = std::filesystem;

class SealcheckJobsTest : public ::testing::Test {
protected:
    std::string Make(const std::string& name, size_t size, unsigned seed = 3)
    {
        const std::string path = dir.File(name);
        testing_support::WriteAll(path, testing_support::RiffAviBytes(size, seed));
        return path;
    }
    testing_support::TempDir dir;
};

// Lines of `text` that begin with `word`.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(SealcheckJobsTest, SeveralAtOnceGiveWhatOneAtATimeGives)
{
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) {
        // Sizes around the read size, large ones read side by side, and a few odd ones.
        const size_t size = i % 5 == 0 ? (3u << 20) + size_t(i) : 1000u + size_t(i) * 37u;
        files.push_back(Make("f" + std::to_string(i) + ".avi", size, unsigned(i)));
    }
    files.push_back(Make("short.avi", 5));
    files.push_back(dir.File("missing.avi"));
    std::vector<std::string> seal = {"--seal"};
    seal.insert(seal.end(), files.begin(), files.end() - 20);
    ASSERT_EQ(RunSealcheck(seal).status, 0);
    auto bytes = testing_support::ReadAll(files[3]);
    bytes[7] ^= 1;
    testing_support::WriteAll(files[3], bytes);

    const auto one = RunSealcheck(files);
    EXPECT_EQ(one.status, 2);
    for (const char* jobs : {"-j8", "-j0"}) {
        std::vector<std::string> args = {jobs};
        args.insert(args.end(), files.begin(), files.end());
        const auto many = RunSealcheck(args);
        EXPECT_EQ(many.status, one.status) << jobs;
        EXPECT_EQ(many.out, one.out) << jobs;
        EXPECT_EQ(many.err, one.err) << jobs;
    }
    const auto lines = LinesOf(one.out);
    ASSERT_EQ(lines.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(lines[i].substr(lines[i].find('\t') + 1), files[i]);
    EXPECT_EQ(lines[3], "BAD\t" + files[3]);
    EXPECT_EQ(lines[30], "NONE\t" + files[30]);
}

TEST_F(SealcheckJobsTest, AFileNamedTwiceIsSealedOnce)
{
    const std::string a = Make("a.avi", 5000), b = Make("b.avi", 6000);
    fs::create_symlink(a, dir.File("link.avi"));
    const auto r = RunSealcheck({"-j4", "--seal", a, b, a, dir.File("link.avi")});
    EXPECT_EQ(r.out, "SEALED\t" + a + "\nSEALED\t" + b + "\nSKIPPED\t" + a + "\nSKIPPED\t" + dir.File("link.avi") + "\n");
    EXPECT_EQ(fs::file_size(a), 5056u);
}

// A file that does not fit stops every file named after it, as one at a time: none of them is
// sealed, each is FAILED (it did not fit either) or ABORTED.
TEST_F(SealcheckJobsTest, AFullDiskStopsEveryFileNamedAfterIt)
{
    const std::string mnt = dir.File("mnt");
    fs::create_directory(mnt);
    if (auto why = testing_support::MountTmpfs(mnt, 4 * 4096); !why.empty()) GTEST_SKIP() << why;
    std::vector<std::string> files = {mnt + "/a.avi", mnt + "/b.avi", mnt + "/c.avi", mnt + "/d.avi"};
    for (size_t i = 0; i < files.size(); ++i) {
        testing_support::WriteAll(files[i], testing_support::RiffAviBytes(i == 0 ? 4000 : 4096, unsigned(i)));
    }
    for (const char* jobs : {"-j1", "-j4"}) {
        for (const std::string& f : files) fs::resize_file(f, f == files[0] ? 4000 : 4096);
        std::vector<std::string> args = {jobs, "--seal"};
        args.insert(args.end(), files.begin(), files.end());
        const auto r = RunSealcheck(args);
        EXPECT_EQ(r.status, 1) << jobs;
        const auto lines = LinesOf(r.out);
        ASSERT_EQ(lines.size(), 4u) << jobs << r.out;
        EXPECT_EQ(lines[0], "SEALED\t" + files[0]) << jobs << ": the file before the full disk fits";
        EXPECT_EQ(lines[1], "FAILED\t" + files[1]) << jobs;
        for (size_t i = 2; i < 4; ++i) {
            EXPECT_TRUE(lines[i] == "FAILED\t" + files[i] || lines[i] == "ABORTED\t" + files[i]) << jobs << lines[i];
            EXPECT_EQ(fs::file_size(files[i]), 4096u) << jobs;
        }
        EXPECT_NE(r.err.find(files[1] + ": File save fail. The floppy disk may be full. (L2)"), std::string::npos) << r.err;
    }
    testing_support::UnmountTmpfs(mnt);
}
