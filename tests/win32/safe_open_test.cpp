// The guarded open walks every folder of a name from outside: another user's link in any of them
// is refused, this user's and root's are followed, and the system's count of links holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/win32/safe_open.h"
#include "tests/support/shared_station.h"

using testing_support::Planter;
using testing_support::ReadAll;
using testing_support::SharedStation;
using testing_support::WriteAll;
using Bytes = std::vector<unsigned char>;

namespace {

// One way to open a file; the name only labels a failed check.
struct OpenCase {
    const char* name;
    int flags;
    win32::KeepFolder keep;
};

// None of these has O_EXCL, so a cam0.avi that exists cannot turn the expected EACCES into EEXIST.
// The two with O_TRUNC would empty the file if the walk let them through.
const OpenCase kOpens[] = {
    {"read", O_RDONLY, win32::KeepFolder::kNo},
    {"read and write", O_RDWR, win32::KeepFolder::kNo},
    {"create over", O_RDWR | O_CREAT | O_TRUNC, win32::KeepFolder::kNo},
    {"create over, keeping the folder", O_RDWR | O_CREAT | O_TRUNC, win32::KeepFolder::kYes},
    {"create new", O_WRONLY | O_CREAT, win32::KeepFolder::kNo},
};

// Folds the outcome into one number, 0 for success or else the error, so that a check can compare
// it directly. The mode 0666 matters only to the cases that create.
int OpenError(const std::string& path, const OpenCase& how)
{
    const win32::OpenedFile opened = win32::OpenNamedFile(path.c_str(), how.flags, 0666, std::nullopt, how.keep);
    return opened.fd.Valid() ? 0 : opened.error;
}

class SharedFolderTest : public testing::TestWithParam<Planter> {};

}  // namespace

TEST_P(SharedFolderTest, AFolderReplacedByAnotherUsersLinkIsNotWalkedThroughInAnyOpen)
{
    SharedStation station;
    // These four bytes are compared at the end: an open that got through and truncated the file
    // would have lost them.
    WriteAll(station.Private("cam0.avi"), {'m', 'i', 'n', 'e'});
    if (auto why = station.ReplaceDay1ByLink(GetParam()); !why.empty()) GTEST_SKIP() << why;

    for (const OpenCase& how : kOpens) {
        EXPECT_EQ(OpenError(station.Share("day1/cam0.avi"), how), EACCES) << how.name;
        // No new.avi exists, so a read that walked through the link would end in ENOENT. EACCES
        // shows that the walk stopped at the folder.
        EXPECT_EQ(OpenError(station.Share("day1/new.avi"), how), EACCES) << how.name;
        // The name enters day1 before ".." leaves it again, so the link must be refused on the way
        // and not cancelled out of the text.
        EXPECT_EQ(OpenError(station.Share("day1/../day1/cam0.avi"), how), EACCES) << how.name;
    }
    const win32::OpenedFolder folder = win32::OpenNamedFolder(station.Share("day1").c_str());
    EXPECT_FALSE(folder.fd.Valid());
    EXPECT_EQ(folder.error, EACCES);
    // With a trailing slash the system's own lookup follows a last link even under O_NOFOLLOW, so
    // this spelling needs its own check.
    EXPECT_EQ(win32::OpenNamedFolder(station.Share("day1/").c_str()).error, EACCES);

    EXPECT_EQ(ReadAll(station.Private("cam0.avi")), (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(std::filesystem::exists(station.Private("new.avi")));
}

INSTANTIATE_TEST_SUITE_P(Planters, SharedFolderTest,
                         testing::Values(Planter::kChildAsOtherUser, Planter::kLinkGivenToOtherUser));

TEST(GuardedOpenTest, TheUsersOwnAndRootsLinksInFoldersAreFollowed)
{
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "real" / "sub");
    WriteAll(dir.File("real/sub/clip.avi"), {1, 2, 3});
    ASSERT_EQ(::symlink("real", dir.File("own").c_str()), 0);                    // relative
    ASSERT_EQ(::symlink(dir.File("real/sub").c_str(), dir.File("abs").c_str()), 0);  // absolute
    ASSERT_EQ(::symlink("own/sub", dir.File("chain").c_str()), 0);               // a link to a link
    // A relative target counts from the folder that holds the link: real/sub, then "..", then
    // sub/clip.avi leads back to the clip beside it.
    ASSERT_EQ(::symlink("../sub/clip.avi", dir.File("real/sub/up.avi").c_str()), 0);

    // The last name shows that ".." must be taken after the link is followed. chain leads to
    // real/sub, whose parent is real, and sub/clip.avi is there. Striking out "chain/.." as text
    // would look for sub in the temporary folder, which has none.
    for (const char* name : {"own/sub/clip.avi", "abs/clip.avi", "chain/clip.avi", "chain/up.avi",
                             "own/sub/../sub/clip.avi", "chain/../sub/clip.avi"}) {
        for (win32::KeepFolder keep : {win32::KeepFolder::kNo, win32::KeepFolder::kYes}) {
            win32::OpenedFile opened = win32::OpenNamedFile(dir.File(name).c_str(), O_RDWR, 0666, std::nullopt, keep);
            ASSERT_TRUE(opened.fd.Valid()) << name << ": " << std::strerror(opened.error);
            // The status describes the file reached, three bytes long. A link's own size is the
            // length of its target, 15 for up.avi.
            EXPECT_EQ(opened.status.st_size, 3) << name;
            EXPECT_EQ(opened.folder.Valid(), keep == win32::KeepFolder::kYes) << name;
        }
    }
    // A file made through the user's own links lands where they lead, and the folder kept is that one.
    win32::OpenedFile made =
        win32::OpenNamedFile(dir.File("chain/made.avi").c_str(), O_RDWR | O_CREAT, 0644, std::nullopt, win32::KeepFolder::kYes);
    ASSERT_TRUE(made.fd.Valid());
    struct stat folder {}, sub {};
    ASSERT_EQ(::fstat(made.folder.Get(), &folder), 0);
    ASSERT_EQ(::stat(dir.File("real/sub").c_str(), &sub), 0);
    // The two names differ by the links on the way, so the folders are compared by inode number,
    // which is enough within one file system.
    EXPECT_EQ(folder.st_ino, sub.st_ino);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("real/sub/made.avi")));

    // A folder opened through links is named by its own path, without them.
    const win32::OpenedFolder listed = win32::OpenNamedFolder(dir.File("chain/../sub/.").c_str());
    ASSERT_TRUE(listed.fd.Valid()) << std::strerror(listed.error);
    // The expected path is made canonical too, since the temporary folder's own name may lead
    // through links.
    EXPECT_EQ(listed.path, std::filesystem::canonical(dir.File("real/sub")).string());
    // The root has no last part to name, and its path must come out as "/" and not empty.
    EXPECT_EQ(win32::OpenNamedFolder("/").path, "/");
}

TEST(GuardedOpenTest, AnotherUsersLinkBehindTheUsersOwnIsStillRefused)
{
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "mine" / "real");
    WriteAll(dir.File("mine/real/clip.avi"), {1});
    if (auto why = testing_support::PlantForeignLink("real", dir.File("mine/theirs")); !why.empty()) GTEST_SKIP() << why;
    // The walk follows own, which belongs to this user, and meets mine/theirs only in its target.
    // Links found that way need the same check of their owner as those in the name given.
    ASSERT_EQ(::symlink("mine/theirs", dir.File("own").c_str()), 0);
    EXPECT_EQ(win32::OpenNamedFile(dir.File("own/clip.avi").c_str(), O_RDONLY).error, EACCES);
    EXPECT_EQ(win32::OpenNamedFolder(dir.File("own").c_str()).error, EACCES);
    // The same clip opens by its direct path, so the refusals above come from the link and not
    // from the file.
    EXPECT_TRUE(win32::OpenNamedFile(dir.File("mine/real/clip.avi").c_str(), O_RDONLY).fd.Valid());
}

TEST(GuardedOpenTest, FoldersNamesThatAreNoFoldersAndLoopsAreRefused)
{
    testing_support::TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    WriteAll(dir.File("file"), {1});
    ASSERT_EQ(::symlink("loop2", dir.File("loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", dir.File("loop2").c_str()), 0);
    // A plain read-only open would accept a folder, so EISDIR here is the guarded open's own rule,
    // also for "folder/..", which ends at the temporary folder. A trailing slash asks for a
    // folder, hence ENOTDIR for "file/".
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {dir.File("folder"), EISDIR},     {dir.File("folder/"), EISDIR},      {dir.File("folder/.."), EISDIR},
        {dir.File("file/x"), ENOTDIR},    {dir.File("file/"), ENOTDIR},       {dir.File("missing/x"), ENOENT},
        {dir.File("loop1/x"), ELOOP},     {dir.File("loop1"), ELOOP},          {"", ENOENT},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::OpenNamedFile(c.path.c_str(), O_RDONLY).error, c.error) << c.path;
    EXPECT_EQ(win32::OpenNamedFolder(dir.File("file").c_str()).error, ENOTDIR);
    EXPECT_EQ(win32::OpenNamedFolder(dir.File("loop1").c_str()).error, ELOOP);
}

TEST(GuardedOpenTest, FortyLinksOnTheWayAreFollowedAndOneMoreIsTooMany)
{
    testing_support::TempDir dir;
    std::filesystem::create_directory(dir.path() / "l0");
    WriteAll(dir.File("l0/clip.avi"), {1});
    // l1 -> l0, ..., l41 -> l40: reaching l0 through lN follows N links.
    for (int i = 1; i <= 41; ++i)
        ASSERT_EQ(::symlink(("l" + std::to_string(i - 1)).c_str(), dir.File("l" + std::to_string(i)).c_str()), 0);
    // l40 down to l1 are 40 links and l0 is a real folder, so this is the longest chain that
    // passes. l41 adds one more and gives ELOOP, at the same count as Linux's own lookup.
    EXPECT_TRUE(win32::OpenNamedFile(dir.File("l40/clip.avi").c_str(), O_RDONLY).fd.Valid());
    EXPECT_EQ(win32::OpenNamedFile(dir.File("l41/clip.avi").c_str(), O_RDONLY).error, ELOOP);
    // Here the last part of the name is itself a link, and it counts like those before it.
    EXPECT_TRUE(win32::OpenNamedFolder(dir.File("l40").c_str()).fd.Valid());
    EXPECT_EQ(win32::OpenNamedFolder(dir.File("l41").c_str()).error, ELOOP);
}

TEST(GuardedOpenTest, ARelativeNameIsWalkedFromTheCurrentFolder)
{
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "a" / "b");
    WriteAll(dir.File("a/b/clip.avi"), {1, 2});
    ASSERT_EQ(::symlink("a/b", dir.File("ab").c_str()), 0);
    // The current folder belongs to the whole process, so it is put back at the end for the tests
    // that follow. The checks between are EXPECTs, which do not return early and skip that.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path() / "a");
    EXPECT_TRUE(win32::OpenNamedFile("b/clip.avi", O_RDONLY).fd.Valid());
    EXPECT_TRUE(win32::OpenNamedFile("../ab/clip.avi", O_RDONLY).fd.Valid());
    // From a, ".." is the temporary folder, and ab there leads to a/b. The path reported is
    // absolute although the name given was relative.
    EXPECT_EQ(win32::OpenNamedFolder("../ab").path, std::filesystem::canonical(dir.path() / "a" / "b").string());
    EXPECT_EQ(win32::OpenNamedFolder("..").path, std::filesystem::canonical(dir.path()).string());
    EXPECT_EQ(win32::OpenNamedFolder(".").path, std::filesystem::canonical(dir.path() / "a").string());
    std::filesystem::current_path(before);
}
