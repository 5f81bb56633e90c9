// A recording's name from outside may be another user's planted link, a pipe or a device: its
// creation fails as any failed creation does, at once, and the thing named is left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/hostile_names.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using testing_support::ReadAll;
using testing_support::TempDir;

namespace {

// Tries to create a recording at `path`; it must fail with the cause `error` kept beside it.
void ExpectCreationRefused(const std::string& path, int error)
{
    PAVIFILE file = reinterpret_cast<PAVIFILE>(1);
    EXPECT_EQ(AVIFileOpenA(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_FILEOPEN) << path;
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(vfw::LastFailure().error, error) << path;
}

}  // namespace

TEST(VfwHostileNamesTest, APlantedLinkIsNotCreatedOver)
{
    TempDir dir;
    const std::string precious = dir.File("precious.cfg");
    testing_support::WriteAll(precious, {'k', 'e', 'e', 'p'});
    if (auto why = testing_support::PlantForeignLink(precious, dir.File("cam0.avi")); !why.empty()) GTEST_SKIP() << why;
    ExpectCreationRefused(dir.File("cam0.avi"), EACCES);
    EXPECT_EQ(ReadAll(precious), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
}

TEST(VfwHostileNamesTest, APipeOrADeviceIsRefusedWithoutBlocking)
{
    TempDir dir;
    testing_support::HangGuard guard{20};
    ASSERT_TRUE(testing_support::MakeFifo(dir.File("pipe.avi")));
    ASSERT_EQ(symlink("/dev/zero", dir.File("zero.avi").c_str()), 0);
    ExpectCreationRefused(dir.File("pipe.avi"), EPERM);
    ExpectCreationRefused(dir.File("zero.avi"), EPERM);
    EXPECT_TRUE(std::filesystem::is_fifo(dir.File("pipe.avi")));
}

TEST(VfwHostileNamesTest, TheUsersOwnLinkIsRecordedThrough)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "store");
    ASSERT_EQ(symlink("store/cam1.avi", dir.File("cam1.avi").c_str()), 0);
    {
        vfw_test::OpenFile f;
        ASSERT_EQ(f.Open(dir.File("cam1.avi")), AVIERR_OK);
    }
    avi_check::RiffFile file(dir.File("store/cam1.avi"));
    EXPECT_EQ(file.Problem(), "");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("cam1.avi")));
}
