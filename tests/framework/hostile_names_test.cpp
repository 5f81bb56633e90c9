// Names from outside that are not what they seem: the file layer opens none of another user's
// links, named pipes, sockets, devices or folders, never blocks on them, and keeps following the
// user's own links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "framework/file.h"
#include "framework/file_find.h"
#include "tests/support/hostile_names.h"
#include "tests/support/shared_station.h"
#include "tests/support/temp_dir.h"

using testing_support::ReadAll;
using testing_support::TempDir;
using testing_support::WriteAll;

namespace {

constexpr UINT kRead = CFile::modeRead;
constexpr UINT kReadShared = CFile::modeRead | CFile::shareDenyWrite;
constexpr UINT kReadWrite = CFile::modeReadWrite | CFile::shareDenyWrite;
constexpr UINT kCreate = CFile::modeCreate | CFile::modeWrite;
// Makes the file when it is missing but keeps what an existing one holds, where kCreate empties
// it.
constexpr UINT kCreateKeep = CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite;
constexpr UINT kAllModes[] = {kRead, kReadShared, kReadWrite, kCreate, kCreateKeep};

// Turns an open into one comparable value: the cause of the failure, or `none` when it succeeds. A
// successful call is not without effect, since the create modes may make or empty the file.
int OpenCause(const std::string& path, UINT flags)
{
    CFile f;
    CFileException e;
    if (f.Open(path.c_str(), flags, &e)) return CFileException::none;
    // The exception must name the path that was asked for, not the target a link leads to.
    EXPECT_EQ(e.m_strFileName, path);
    return e.m_cause;
}

class HostileNamesTest : public testing::Test {
protected:
    void SetUp() override
    {
        WriteAll(victim, {1, 2, 3, 4, 5});
        // The second link is tried only when the first could be planted, so an empty foreignWhy
        // afterwards means that both exist. Otherwise it holds the reason of the first failure.
        foreignWhy = testing_support::PlantForeignLink(victim, dir.File("foreign.avi"));
        if (foreignWhy.empty())
            foreignWhy = testing_support::PlantForeignLink(dir.File("absent.cfg"), dir.File("foreign-dangling.avi"));
    }

    TempDir dir;
    // Built from `dir`, so it has to stay declared after it.
    std::string victim = dir.File("victim.cfg");
    std::string foreignWhy;  // empty when another user's links could be planted
    // Opening a pipe for reading normally waits for a writer, and none comes in these tests, so a
    // file layer that blocked would stall the run instead of failing it.
    testing_support::HangGuard guard{20};
};

}  // namespace

TEST_F(HostileNamesTest, WhatIsNotARegularFileOrIsAnotherUsersLinkIsRefusedInEveryMode)
{
    ASSERT_TRUE(testing_support::MakeFifo(dir.File("pipe.avi")));
    const int socket = testing_support::BindSocket(dir.File("socket.avi"));
    ASSERT_GE(socket, 0);
    // The link is the user's own, so what must cause the refusal is the device at its end. The
    // same holds for folder-link below.
    ASSERT_EQ(symlink("/dev/zero", dir.File("zero.avi").c_str()), 0);
    std::filesystem::create_directory(dir.path() / "folder");
    ASSERT_EQ(symlink("folder", dir.File("folder-link").c_str()), 0);

    std::vector<std::string> refused{dir.File("pipe.avi"), dir.File("socket.avi"), dir.File("zero.avi"), "/dev/zero",
                                     dir.File("folder-link")};
    if (foreignWhy.empty()) {
        // One's own link that leads on to another user's: checking only the first name of the
        // chain would let this one through.
        ASSERT_EQ(symlink("foreign.avi", dir.File("own-to-foreign.avi").c_str()), 0);
        refused.insert(refused.end(),
                       {dir.File("foreign.avi"), dir.File("own-to-foreign.avi"), dir.File("foreign-dangling.avi")});
    } else {
        // The test goes on without these three names instead of being skipped, because the other
        // five need no second user.
        std::printf("another user's links not tried: %s\n", foreignWhy.c_str());
    }
    // With the planted links this makes 8 names times 5 modes, 40 opens; without them 25. The
    // cause must be accessDenied even for the dangling link, whose target is missing.
    for (const std::string& path : refused)
        for (UINT flags : kAllModes) EXPECT_EQ(OpenCause(path, flags), CFileException::accessDenied) << path << " flags " << flags;

    // kCreate was among the modes, so following the link even once would have emptied these five
    // bytes.
    EXPECT_EQ(ReadAll(victim), (std::vector<unsigned char>{1, 2, 3, 4, 5})) << "the planted link's target is untouched";
    EXPECT_FALSE(std::filesystem::exists(dir.File("absent.cfg"))) << "nothing is created through another user's link";
    // A create must not have put a regular file in the pipe's place either.
    EXPECT_TRUE(std::filesystem::is_fifo(dir.File("pipe.avi")));
    ::close(socket);
}

TEST_F(HostileNamesTest, TheUsersOwnLinksKeepWorking)
{
    std::filesystem::create_directory(dir.path() / "sub");
    // A relative target is resolved from the folder that holds the link, so "../victim.cfg" read
    // from sub leads back to the victim.
    ASSERT_EQ(symlink("../victim.cfg", dir.File("sub/relative.avi").c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), dir.File("chain1.avi").c_str()), 0);
    ASSERT_EQ(symlink("chain1.avi", dir.File("chain2.avi").c_str()), 0);
    // kCreate is left out since it would empty the victim, whose five bytes the append below
    // builds on.
    for (const std::string& path : {dir.File("sub/relative.avi"), dir.File("chain2.avi")})
        for (UINT flags : {kRead, kReadShared, kReadWrite, kCreateKeep}) EXPECT_EQ(OpenCause(path, flags), CFileException::none) << path;

    // Opens the victim through two links, chain2 to chain1 to victim.cfg, and adds a sixth byte
    // after the five. Finding 1 to 6 afterwards also shows that kCreateKeep truncated nothing.
    CFile writer(dir.File("chain2.avi").c_str(), kReadWrite);
    writer.SeekToEnd();
    writer.Write("\x06", 1);
    writer.Close();
    EXPECT_EQ(ReadAll(victim), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));

    // A create through one's own dangling link makes its target, as following the link does.
    ASSERT_EQ(symlink("made.avi", dir.File("dangling.avi").c_str()), 0);
    // The read has to come before the create: once made.avi exists, the link no longer dangles and
    // the read would succeed.
    EXPECT_EQ(OpenCause(dir.File("dangling.avi"), kRead), CFileException::fileNotFound);
    EXPECT_EQ(OpenCause(dir.File("dangling.avi"), kCreate), CFileException::none);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("made.avi")));

    // osNoFollow still refuses every link, one's own too.
    EXPECT_EQ(OpenCause(dir.File("chain1.avi"), kRead | CFile::osNoFollow), CFileException::accessDenied);
}

TEST_F(HostileNamesTest, AFileIsReadAndWrittenAsUsualAfterTheOpenThatCannotBlock)
{
    // The open is without blocking; what the file layer then reads must not stop short.
    const std::string path = dir.File("big.avi");
    // 1 << 20 is 1048576 bytes, and the pattern makes a piece that is missing or out of place show
    // up in the comparison.
    WriteAll(path, testing_support::PatternBytes(1 << 20));
    CFile f(path.c_str(), kReadWrite);
    std::vector<unsigned char> bytes(1 << 20);
    EXPECT_EQ(ReadUpTo(f, bytes.data(), UINT(bytes.size())), bytes.size());
    EXPECT_EQ(bytes, testing_support::PatternBytes(1 << 20));
}

class SharedFolderNamesTest : public testing::TestWithParam<testing_support::Planter> {};

TEST_P(SharedFolderNamesTest, AFolderReplacedByAnotherUsersLinkIsNeitherOpenedThroughNorSearched)
{
    testing_support::SharedStation station;
    // This file bears the name that is asked for below as day1/cam0.avi, so were the link followed
    // into the private folder, the open would find it and kCreate would empty it.
    WriteAll(station.Private("cam0.avi"), {'m', 'i', 'n', 'e'});
    // An empty answer means the link is in place; otherwise the text is the reason, and only this
    // way of planting is skipped.
    if (auto why = station.ReplaceDay1ByLink(GetParam()); !why.empty()) GTEST_SKIP() << why;

    for (UINT flags : kAllModes) {
        EXPECT_EQ(OpenCause(station.Share("day1/cam0.avi"), flags), CFileException::accessDenied) << flags;
        // Adding modeCreate makes even the reading modes try to make the file. The name is new,
        // yet the answer must be accessDenied and not fileNotFound, as the folder on the way is
        // what is refused.
        EXPECT_EQ(OpenCause(station.Share("day1/made.avi"), flags | CFile::modeCreate), CFileException::accessDenied);
    }
    CFileFind finder;
    EXPECT_FALSE(finder.FindFile(station.Share("day1/*.avi").c_str()));
    // A plain "*" would match whatever the folder holds, so FALSE here means that the folder was
    // not searched, not that no name fitted.
    EXPECT_FALSE(finder.FindFile(station.Share("day1/*").c_str()));
    // The share itself is still searched; its link is listed as what it is, and not followed later.
    ASSERT_TRUE(finder.FindFile(station.Share("day*").c_str()));

    EXPECT_EQ(ReadAll(station.Private("cam0.avi")), (std::vector<unsigned char>{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(std::filesystem::exists(station.Private("made.avi")));
}

// The whole test runs once for each way of planting the link.
INSTANTIATE_TEST_SUITE_P(Planters, SharedFolderNamesTest,
                         testing::Values(testing_support::Planter::kChildAsOtherUser,
                                         testing_support::Planter::kLinkGivenToOtherUser));

TEST(FileFindTest, AFolderReachedThroughTheUsersOwnLinkIsSearchedUnderItsOwnPath)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "real");
    WriteAll(dir.File("real/clip.avi"), {1, 2, 3});
    ASSERT_EQ(symlink("real", dir.File("own").c_str()), 0);
    CFileFind finder;
    // The pattern is in capitals and the file is not, so the match also depends on letter case
    // being ignored.
    ASSERT_TRUE(finder.FindFile(dir.File("own/*.AVI").c_str()));
    // Moves onto the first match, which the two getters below need. Its answer is dropped because
    // the folder holds one file.
    finder.FindNextFile();
    // The result names "real", not "own". The expected path goes through canonical as well,
    // because the temporary folder may itself be reached through a link.
    EXPECT_EQ(finder.GetFilePath(), std::filesystem::canonical(dir.File("real")).string() + "/clip.avi");
    EXPECT_EQ(finder.GetLength(), 3u);
}
