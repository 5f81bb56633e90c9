/*
 * Exercises named events, the disk space query and path splitting on a POSIX system. The first two
 * tests steer the called code through an environment variable, which they point at a temporary
 * folder before the calls and unset near their end. The name check needs a second process, so it
 * forks; the size check needs a file system of known size, so it mounts one and is skipped where
 * that fails.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/win32/system_services.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmpfs.h"

using namespace win32;

TEST(NamedEventTest, ASecondHolderOfTheNameFindsItTaken)
{
    testing_support::TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const std::string name = " {5A1B8C3D-0E2F-4A6B-9C7D-1E2F3A4B5C6D}";
    bool exists = true;
    auto first = NamedEvent::Create(name, &exists);
    ASSERT_TRUE(first);
    EXPECT_FALSE(exists);

    const pid_t child = fork();
    if (child == 0) {
        bool taken = false;
        // Create succeeds even when the name is held and reports the earlier holder through its
        // second argument, so both are checked. The child leaves with _exit, which runs no
        // destructors on its copy of `first`.
        auto second = NamedEvent::Create(name, &taken);
        _exit(second && taken ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another process sees the name taken";

    auto other = NamedEvent::Create(" other", &exists);
    EXPECT_FALSE(exists);
    first.reset();
    auto again = NamedEvent::Create(name, &exists);
    EXPECT_FALSE(exists) << "free again once its holder is gone";
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(DiskSpaceTest, DriveCIsTheMappedFolder)
{
    testing_support::TempDir dir;
    const std::string mnt = dir.File("c");
    std::filesystem::create_directory(mnt);
    if (auto why = testing_support::MountTmpfs(mnt, 4 << 20); !why.empty()) GTEST_SKIP() << why;
    setenv("PLATFORM_DRIVE_C", mnt.c_str(), 1);
    uint64_t avail = 0, total = 0, free = 0;
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &avail, &total, &free));
    EXPECT_EQ(total, uint64_t(4 << 20));
    EXPECT_EQ(avail, uint64_t(4 << 20));
    // A mapped folder that does not exist makes the query fail; the outputs a caller does not want
    // may be null.
    setenv("PLATFORM_DRIVE_C", (mnt + "/missing").c_str(), 1);
    EXPECT_FALSE(GetDiskFreeSpaceExA("C:\\", &avail, nullptr, nullptr));
    unsetenv("PLATFORM_DRIVE_C");
    EXPECT_EQ(DriveFolder('c'), "/");
    testing_support::UnmountTmpfs(mnt);
}

TEST(SplitPathTest, Parts)
{
    // The extension starts at the last dot behind the last slash.
    struct Case {
        const char *path, *dir, *fname, *ext;
    } cases[] = {
        {"/rec/cam1/clip.avi", "/rec/cam1/", "clip", ".avi"},
        {"clip.tar.avi", "", "clip.tar", ".avi"},
        {"/rec/noext", "/rec/", "noext", ""},
        {"/rec/dir.d/", "/rec/dir.d/", "", ""},
        {".hidden", "", "", ".hidden"},
    };
    for (const Case& c : cases) {
        const PathParts p = SplitPath(c.path);
        EXPECT_EQ(p.dir, c.dir) << c.path;
        EXPECT_EQ(p.fname, c.fname) << c.path;
        EXPECT_EQ(p.ext, c.ext) << c.path;
        EXPECT_EQ(p.drive, "");
    }
}
