/*
 * Tests how the program's private runtime folder is chosen and vetted, against real folders, modes
 * and links in temporary directories. One group of cases gives a single path to
 * PreparePrivateDirectory; another gives RuntimeDirectoryAmong a made-up set of places, so the
 * order of preference can be tested without the machine's own folders. The remaining tests call
 * RuntimeDirectory with the process's environment changed. A refusal is recognised by a fragment
 * of its error text, so rewording those messages breaks tests here.
 */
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

// Uses lstat so that a symbolic link would show its own mode, not its target's. The mask keeps the
// sticky and set-id bits, so 01777 and 0777 stay distinct.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

struct FolderCase {
    const char* name;
    // Runs just before the call under test; path does not exist until this creates it.
    std::function<void(const std::string& path, const TempDir& dir)> prepare;
    bool accepted;
    const char* why;  // part of the refusal
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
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
    // The umask can only be read by setting it, so the old value is fetched and put back at once.
    // A case may then change it for the call under test, after which it is restored before
    // anything else creates files.
    const mode_t savedUmask = ::umask(022);
    ::umask(savedUmask);
    c.prepare(path, dir);
    std::string error;
    EXPECT_EQ(win32::PreparePrivateDirectory(path, &error), c.accepted) << error;
    ::umask(savedUmask);
    if (c.accepted) {
        // This holds even under the umask 0777 of one case, where mkdir alone would leave mode
        // 0000.
        EXPECT_EQ(ModeOf(path), 0700u);
    } else {
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

void MakeFolder(const std::string& path, mode_t mode)
{
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    // mkdir's mode is cut down by the umask, so chmod sets the exact bits, including the sticky
    // bit of 01777.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// An existing folder with any access for others is refused rather than tightened and accepted,
// even if the group can only search it (0710). A link is refused whether or not its target exists.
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
                       // The target would pass on its own, so only the link can cause the refusal.
                       MakeFolder(d.File("elsewhere"), 0700);
                       std::filesystem::create_symlink(d.File("elsewhere"), p);
                   },
                   false, "symbolic link"},
        FolderCase{"DanglingSymbolicLink",
                   [](auto& p, const TempDir& d) { std::filesystem::create_symlink(d.File("nowhere"), p); },
                   false, "symbolic link"},
        FolderCase{"PlainFile", [](auto& p, auto&) { testing_support::WriteAll(p, {1}); }, false,
                   "not a folder"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PrivateFolder, RefusesAFolderOfAnotherUser)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    TempDir dir;
    const std::string path = dir.File("quorin-test");
    MakeFolder(path, 0700);
    // The mode stays 0700, so the owner is the only thing wrong with the folder.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_FALSE(win32::PreparePrivateDirectory(path, &error));
    EXPECT_NE(error.find("owned by user 65534"), std::string::npos) << error;
}

TEST(RuntimeDirectory, IsAFolderOfOursInsideXdgRuntimeDir)
{
    // Points XDG_RUNTIME_DIR at a temporary folder until the end of the test.
    testing_support::PrivateRuntimeFolder runtime;
    std::string error;
    EXPECT_EQ(win32::RuntimeDirectory(&error), runtime.RuntimePath()) << error;
    EXPECT_EQ(ModeOf(runtime.RuntimePath()), 0700u);
}

TEST(RuntimeDirectory, RefusesAnXdgRuntimeDirOthersCanWrite)
{
    testing_support::PrivateRuntimeFolder runtime;
    // Opened up only after the variable points to it. The empty result below also shows that an
    // absolute but unsuitable XDG_RUNTIME_DIR is not passed over for another place.
    ASSERT_EQ(::chmod(runtime.folder().path().c_str(), 0777), 0);
    std::string error;
    EXPECT_EQ(win32::RuntimeDirectory(&error), "");
    EXPECT_NE(error.find("writable by others"), std::string::npos) << error;
}

// Without an absolute XDG_RUNTIME_DIR: /run/user/<uid> as the system makes it, else a private
// folder in the home; never a name in a shared folder. `run` stands for /run/user/<uid>, `home`
// for the home folder, both inside the test's folder.
struct PlaceCase {
    const char* name;
    const char* xdg;                                               // XDG_RUNTIME_DIR
    // On entry run does not exist and home is an empty folder of mode 0700; the case changes what
    // it needs.
    std::function<void(const std::string& run, const std::string& home)> prepare;
    const char* expected;                                          // below the test folder; "" refused
    const char* why;                                               // part of the refusal
};

void PrintTo(const PlaceCase& c, std::ostream* out)
{
    *out << c.name;
}

class RuntimePlacesTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(RuntimePlacesTest, ChoosesAFolderOnlyTheUserControls)
{
    const PlaceCase& c = GetParam();
    TempDir dir;
    const std::string run = dir.File("run-user"), home = dir.File("home");
    MakeFolder(home, 0700);
    c.prepare(run, home);
    const win32::RuntimePlaces places{c.xdg, run, home};
    std::string error;
    const std::string chosen = win32::RuntimeDirectoryAmong(places, &error);
    // An empty string in expected stands for a refusal, which must return no path and give its
    // reason.
    if (*c.expected) {
        EXPECT_EQ(chosen, dir.File(c.expected)) << error;
        EXPECT_EQ(ModeOf(chosen), 0700u);
    } else {
        EXPECT_EQ(chosen, "");
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// A run folder that is missing, a link or open to others is skipped in favour of the home, but a
// problem in the home ends in a refusal, as no place is left. The parent .cache may be readable by
// others (0755 passes) and fails only when they can write to it, while the quorin folder inside
// must be closed to them altogether.
INSTANTIATE_TEST_SUITE_P(
    Places, RuntimePlacesTest,
    testing::Values(
        PlaceCase{"RunUserFolderOfOurs", nullptr, [](auto& r, auto&) { MakeFolder(r, 0700); }, "run-user/quorin", ""},
        PlaceCase{"RunUserFolderWhenXdgIsEmpty", "", [](auto& r, auto&) { MakeFolder(r, 0700); }, "run-user/quorin", ""},
        PlaceCase{"RunUserFolderWhenXdgIsRelative", "relative/run", [](auto& r, auto&) { MakeFolder(r, 0700); },
                  "run-user/quorin", ""},
        PlaceCase{"NoRunUserFolder", nullptr, [](auto&, auto&) {}, "home/.cache/quorin", ""},
        PlaceCase{"RunUserFolderOthersCanRead", nullptr, [](auto& r, auto&) { MakeFolder(r, 0755); },
                  "home/.cache/quorin", ""},
        PlaceCase{"RunUserFolderAllCanWrite", nullptr, [](auto& r, auto&) { MakeFolder(r, 01777); },
                  "home/.cache/quorin", ""},
        PlaceCase{"RunUserFolderIsASymbolicLink", nullptr,
                  [](auto& r, auto& h) {
                      // Private in itself, so the run folder is skipped only because it is a link.
                      MakeFolder(h + "/planted", 0700);
                      std::filesystem::create_symlink(h + "/planted", r);
                  },
                  "home/.cache/quorin", ""},
        PlaceCase{"ExistingPrivateCacheFolder", nullptr, [](auto&, auto& h) { MakeFolder(h + "/.cache", 0755); },
                  "home/.cache/quorin", ""},
        PlaceCase{"CacheFolderOthersCanWrite", nullptr, [](auto&, auto& h) { MakeFolder(h + "/.cache", 0777); }, "",
                  "writable by others"},
        PlaceCase{"HomeOthersCanWrite", nullptr, [](auto&, auto& h) { ASSERT_EQ(::chmod(h.c_str(), 0777), 0); }, "",
                  "writable by others"},
        PlaceCase{"OurFolderInTheCacheIsOpen", nullptr,
                  [](auto&, auto& h) {
                      MakeFolder(h + "/.cache", 0700);
                      MakeFolder(h + "/.cache/quorin", 0755);
                  },
                  "", "mode 0755"},
        PlaceCase{"HomeIsMissing", nullptr, [](auto&, auto& h) { std::filesystem::remove(h); }, "", "home folder"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RuntimeDirectory, HomeMustBeAnAbsolutePath)
{
    // With no XDG_RUNTIME_DIR and no run folder, the relative home is the only place left to
    // judge.
    const win32::RuntimePlaces places{nullptr, "", "relative/home"};
    std::string error;
    EXPECT_EQ(win32::RuntimeDirectoryAmong(places, &error), "");
    EXPECT_NE(error.find("not an absolute path"), std::string::npos) << error;
}

// The process's own places: with XDG_RUNTIME_DIR unset and a home of the test's, the folder is
// /run/user/<uid>/quorin when the system made that folder, else in the home; never in /tmp.
TEST(RuntimeDirectory, WithoutXdgRuntimeDirTheProcessUsesTheRunFolderOrItsHome)
{
    TempDir home;
    // Both values are copied before the environment changes, since setenv and unsetenv may
    // invalidate these pointers. Afterwards the pointers only tell whether a variable was set.
    const char* savedXdg = std::getenv("XDG_RUNTIME_DIR");
    const std::string xdg = savedXdg ? savedXdg : "";
    const char* savedHome = std::getenv("HOME");
    const std::string oldHome = savedHome ? savedHome : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("HOME", home.path().c_str(), 1);
    std::string error;
    const std::string chosen = win32::RuntimeDirectory(&error);
    const std::string runUser = "/run/user/" + std::to_string(::geteuid());
    struct stat st {};
    // Repeats the conditions for using the run folder (a real folder, ours, mode 0700), so the
    // test expects the right place on machines with and without one.
    const bool systemFolder = ::lstat(runUser.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                              st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
    EXPECT_EQ(chosen, systemFolder ? runUser + "/quorin" : home.File(".cache/quorin")) << error;
    // With a start position of 0, rfind can only match at the beginning, so 0 would mean that the
    // path starts with /tmp/quorin.
    EXPECT_NE(chosen.rfind("/tmp/quorin", 0), 0u);
    if (savedXdg) ::setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
    if (savedHome) ::setenv("HOME", oldHome.c_str(), 1);
    else ::unsetenv("HOME");
}

}  // namespace
