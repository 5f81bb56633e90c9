#include "platform/win32/runtime_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "tests/support/temp_dir.h"
#include "tests/win32/served_host.h"

namespace {

using testing_support::TempDir;

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

struct FolderCase {
    const char* name;
    std::function<void(const std::string& path, const TempDir& dir)> prepare;
    bool accepted;
    const char* why;  // part of the refusal
};

void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class PrivateFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(PrivateFolderTest, AcceptsOnlyAPrivateFolderOfOurOwn)
{
    const FolderCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("quorin-test");
    const mode_t savedUmask = ::umask(022);
    ::umask(savedUmask);
    c.prepare(path, dir);
    std::string error;
    EXPECT_EQ(win32::PreparePrivateDirectory(path, &error), c.accepted) << error;
    ::umask(savedUmask);
    if (c.accepted) {
        EXPECT_EQ(ModeOf(path), 0700u);
    } else {
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

void MakeFolder(const std::string& path, mode_t mode)
{
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PrivateFolderTest,
    testing::Values(
        FolderCase{"Missing", [](auto&, auto&) {}, true, ""},
        FolderCase{"MissingUnderAStrictUmask",
                   [](auto&, auto&) { ::umask(0777); },
                   true, ""},
        FolderCase{"ExistingPrivate", [](auto& p, auto&) { MakeFolder(p, 0700); }, true, ""},
        FolderCase{"ReadableByOthers", [](auto& p, auto&) { MakeFolder(p, 0755); }, false, "mode 0755"},
        FolderCase{"SearchableByGroup", [](auto& p, auto&) { MakeFolder(p, 0710); }, false, "mode 0710"},
        FolderCase{"WritableByAll", [](auto& p, auto&) { MakeFolder(p, 01777); }, false, "mode 01777"},
        FolderCase{"SymbolicLinkToAPrivateFolder",
                   [](auto& p, const TempDir& d) {
                       MakeFolder(d.File("elsewhere"), 0700);
                       std::filesystem::create_symlink(d.File("elsewhere"), p);
                   },
                   false, "symbolic link"},
        FolderCase{"DanglingSymbolicLink",
                   [](auto& p, const TempDir& d) { std::filesystem::create_symlink(d.File("nowhere"), p); },
                   false, "symbolic link"},
        FolderCase{"PlainFile", [](auto& p, auto&) { testing_support::WriteAll(p, {1}); }, false,
                   "not a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrivateFolder, RefusesAFolderOfAnotherUser)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    TempDir dir;
    const std::string path = dir.File("quorin-test");
    MakeFolder(path, 0700);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_FALSE(win32::PreparePrivateDirectory(path, &error));
    EXPECT_NE(error.find("owned by user 65534"), std::string::npos) << error;
}

TEST(RuntimeDirectory, IsAFolderOfOursInsideXdgRuntimeDir)
{
    testing_support::PrivateRuntimeFolder runtime;
    std::string error;
    EXPECT_EQ(win32::RuntimeDirectory(&error), runtime.RuntimePath()) << error;
    EXPECT_EQ(ModeOf(runtime.RuntimePath()), 0700u);
}

TEST(RuntimeDirectory, RefusesAnXdgRuntimeDirOthersCanWrite)
{
    testing_support::PrivateRuntimeFolder runtime;
    ASSERT_EQ(::chmod(runtime.folder().path().c_str(), 0777), 0);
    std::string error;
    EXPECT_EQ(win32::RuntimeDirectory(&error), "");
    EXPECT_NE(error.find("writable by others"), std::string::npos) << error;
}

TEST(RuntimeDirectory, FallsBackToAFolderUnderTmpWithoutAnAbsoluteXdgRuntimeDir)
{
    const std::string expected = "/tmp/quorin-" + std::to_string(::geteuid());
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/run"}) {
        if (value) ::setenv("XDG_RUNTIME_DIR", value, 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        std::string error;
        EXPECT_EQ(win32::RuntimeDirectory(&error), expected) << error;
    }
    EXPECT_EQ(ModeOf(expected), 0700u);
}

}  // namespace
