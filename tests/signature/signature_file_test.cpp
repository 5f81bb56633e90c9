// NAME.sig is written as safely as a recording: a new file renamed into place after it is
// synced, the folder synced after; never through a link, over a pipe, a folder or another
// user's file; and a failed step leaves no file of ours behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "seal/signature/signature_file.h"
#include "tests/signature/ssh_tools.h"
#include "tests/support/hostile_names.h"

namespace {

using namespace seal_signature;
using namespace signature_testing;
using testing_support::TempDir;

// Stands in form only for a signature. The writer is tested on carrying text to disk, and it takes
// a plain "second\n" just as well.
const std::string kText = "-----BEGIN SSH SIGNATURE-----\nAAAA\n-----END SSH SIGNATURE-----\n";

// Lists everything in the folder, so a leftover temporary file shows up whatever its name. Sorted
// because directory_iterator gives no fixed order.
std::vector<std::string> Names(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SignatureFileTest, IsWrittenBesideTheFileAndReplacesOursOnly)
{
    TempDir dir;
    const std::string sealed = dir.File("cam1.avi");
    WriteText(sealed, "frames");
    EXPECT_FALSE(ReadSignatureFile(sealed).present);
    ASSERT_FALSE(WriteSignatureFile(sealed, kText));
    EXPECT_EQ(ReadText(dir.File("cam1.avi.sig")), kText);
    // The second write meets a regular file of the same user, the one kind of existing NAME.sig
    // that these tests expect to be replaced.
    ASSERT_FALSE(WriteSignatureFile(sealed, "second\n"));
    const SignatureFileText read = ReadSignatureFile(sealed);
    EXPECT_TRUE(read.present);
    EXPECT_FALSE(read.error);
    EXPECT_EQ(read.text, "second\n");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"cam1.avi", "cam1.avi.sig"}));
}

TEST(SignatureFileTest, AFileInTheWorkingFolderGetsItsSignatureThere)
{
    TempDir dir;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // The bare name has no folder part, so the writer must work out that the folder is the current
    // one. The sealed file does not exist here, and the write is still expected to succeed.
    const SignatureError error = WriteSignatureFile("cam1.avi", kText);
    // The working folder belongs to the whole process, so it is put back before the checks and
    // before TempDir goes away.
    std::filesystem::current_path(before);
    EXPECT_FALSE(error) << Describe(error);
    EXPECT_EQ(ReadText(dir.File("cam1.avi.sig")), kText);
}

struct PlantedCase {
    const char* name;
    // Puts something in NAME.sig's place; empty when it could not (another user needs root).
    std::function<std::string(const TempDir&, const std::string& sigPath)> plant;
    // Text that the error's description must contain, along with the path of the signature.
    const char* reason;
};

class PlantedSignatureTest : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedSignatureTest, IsRefusedAndLeftAlone)
{
    const PlantedCase& c = GetParam();
    TempDir dir;
    const std::string sealed = dir.File("cam1.avi");
    WriteText(sealed, "frames");
    const std::string victim = dir.File("victim");
    // The target for the planted links. Writing through a link would change this text, which is
    // compared again after the attempt.
    WriteText(victim, "the victim's own file\n");
    const std::string sigPath = SignaturePathFor(sealed);
    const std::string skip = c.plant(dir, sigPath);
    if (!skip.empty()) GTEST_SKIP() << skip;
    struct stat before;
    // lstat looks at a link itself, where stat would follow it to the victim and fail on the
    // dangling one.
    ASSERT_EQ(::lstat(sigPath.c_str(), &before), 0);
    const auto namesBefore = Names(dir);

    // Opening a pipe for writing blocks until a reader comes, and none does here. The guard keeps
    // such a wait from stalling the whole run.
    testing_support::HangGuard guard(20);
    const SignatureError error = WriteSignatureFile(sealed, kText);
    EXPECT_EQ(error.failure, SignatureFailure::kSignatureRefused) << Describe(error);
    EXPECT_NE(Describe(error).find(c.reason), std::string::npos) << Describe(error);
    EXPECT_NE(Describe(error).find(sigPath), std::string::npos) << Describe(error);

    struct stat after;
    ASSERT_EQ(::lstat(sigPath.c_str(), &after), 0);
    // The same inode means nothing was renamed over the planted entry.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ReadText(victim), "the victim's own file\n");
    EXPECT_EQ(Names(dir), namesBefore);  // no new file of ours is left

    // Reading it never blocks, and a pipe or another user's link is not taken for a signature.
    const SignatureFileText read = ReadSignatureFile(sealed);
    // Whether a planted entry can be read is left open here: absent, an error or its text are all
    // accepted. The condition also protects the test, since ReadText on the pipe would itself
    // block.
    if (read.present && !read.error) {
        EXPECT_EQ(read.text, ReadText(sigPath));
    }
}

// Follows the rule for `plant`: an empty string means the link is in place, and other text becomes
// the reason for skipping.
std::string OwnLink(const std::string& target, const std::string& sigPath)
{
    return ::symlink(target.c_str(), sigPath.c_str()) == 0 ? "" : "symlink failed";
}

// The dangling link points at a name that does not exist. A writer that followed it would create
// that file, and the comparison of folder names would show it.
const PlantedCase kPlanted[] = {
    {"own link to another file", [](const TempDir& d, const std::string& s) { return OwnLink(d.File("victim"), s); },
     "symbolic link"},
    {"dangling link", [](const TempDir& d, const std::string& s) { return OwnLink(d.File("absent"), s); }, "symbolic link"},
    {"another user's link",
     [](const TempDir& d, const std::string& s) { return testing_support::PlantForeignLink(d.File("victim"), s); },
     "symbolic link"},
    {"named pipe", [](const TempDir&, const std::string& s) { return testing_support::MakeFifo(s) ? "" : "mkfifo failed"; },
     "not a regular file"},
    {"folder", [](const TempDir&, const std::string& s) { return ::mkdir(s.c_str(), 0755) == 0 ? "" : "mkdir failed"; },
     "not a regular file"},
    {"another user's file",
     [](const TempDir&, const std::string& s) {
         WriteText(s, "theirs\n");
         const uid_t other = testing_support::OtherUser();
         // The file is written first and given away after. Changing the owner normally needs root,
         // so an ordinary user sees this case skipped.
         return ::chown(s.c_str(), other, other) == 0 ? "" : "a file cannot be given to another user";
     },
     "belongs to another user"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlantedSignatureTest, ::testing::ValuesIn(kPlanted), NamedCase<PlantedCase>);

TEST(SignatureFileTest, AMissingFolderIsAWriteError)
{
    TempDir dir;
    const SignatureError error = WriteSignatureFile(dir.File("gone/cam1.avi"), kText);
    EXPECT_EQ(error.failure, SignatureFailure::kSignatureWrite);
    EXPECT_EQ(error.error, ENOENT);
    // Descriptions carry the failed step in parentheses. Here the temporary file cannot even be
    // created, because the folder is absent.
    EXPECT_NE(Describe(error).find("(create)"), std::string::npos) << Describe(error);
}

// The probe under strace: its calls as strace logs them, and its own result.
struct Traced {
    testing_support::ProgramResult result;
    std::vector<std::string> calls;
};

// The log is written into the tested folder, so strace.log is among its names afterwards. The
// injections are strace expressions without the "inject=" prefix, which is added here.
Traced UnderStrace(const TempDir& dir, const std::string& sealed, const std::vector<std::string>& injections)
{
    testing_support::Command command;
    const std::string log = dir.File("strace.log");
    // Several forms of open and rename are traced, so the log does not depend on which one the
    // writer uses. Injected calls must be in this set too.
    command.argv = {"strace", "-qq", "-o", log, "-e", "trace=openat,openat2,write,fsync,close,rename,renameat,renameat2"};
    for (const std::string& injection : injections) {
        command.argv.push_back("-e");
        command.argv.push_back("inject=" + injection);
    }
    command.argv.insert(command.argv.end(), {SIGNATURE_PROBE_PATH, sealed, kText});
    // The leak checker of the sanitized build cannot run under ptrace.
    command.environment["ASAN_OPTIONS"] = "detect_leaks=0";
    Traced traced;
    traced.result = testing_support::RunProgram(command, std::chrono::seconds(60));
    std::istringstream lines(ReadText(log));
    for (std::string line; std::getline(lines, line);) traced.calls.push_back(line);
    return traced;
}

// Returns calls.size() when nothing matches. A search that starts there also returns calls.size(),
// so one missing step carries through the later ones and an EXPECT_LT fails, as size is not less
// than size.
size_t IndexOf(const std::vector<std::string>& calls, const std::string& text, size_t from = 0)
{
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].find(text) != std::string::npos) return i;
    return calls.size();
}

TEST(SignatureFileTest, TheFileIsSyncedBeforeItIsRenamedAndTheFolderAfter)
{
    TempDir dir;
    const std::string sealed = dir.File("cam1.avi");
    WriteText(sealed, "frames");
    const Traced traced = UnderStrace(dir, sealed, {});
    ASSERT_EQ(traced.result.exitCode, 0) << traced.result.err;
    const auto& calls = traced.calls;
    // The temporary file is known by its prefix, a dot and the signature's name; the final dot
    // leaves room for a varying ending.
    const size_t create = IndexOf(calls, ".cam1.avi.sig.");
    ASSERT_LT(create, calls.size());
    EXPECT_NE(calls[create].find("O_EXCL"), std::string::npos) << calls[create];
    EXPECT_NE(calls[create].find("O_NOFOLLOW"), std::string::npos) << calls[create];
    // strace ends a line with the result, so "... = 3" gives "3". The write and fsync of this very
    // descriptor are then looked for.
    const std::string fd = calls[create].substr(calls[create].rfind("= ") + 2);
    // The comma ends the number, so descriptor 3 is not mistaken for 30.
    const size_t write = IndexOf(calls, "write(" + fd + ",", create);
    const size_t fileSync = IndexOf(calls, "fsync(" + fd + ")", write);
    const size_t rename = IndexOf(calls, "rename", fileSync);
    // Any descriptor will do here. The file's own fsync was found before the rename, so the next
    // one is taken as the folder's.
    const size_t folderSync = IndexOf(calls, "fsync(", rename);
    EXPECT_LT(write, fileSync);
    EXPECT_LT(fileSync, rename);
    EXPECT_LT(rename, folderSync) << "no fsync of the folder after the rename";
    // Closes the chain: with the last step found, the strict order above means the others were
    // found too.
    EXPECT_LT(folderSync, calls.size());
}

struct InjectedCase {
    const char* name;
    std::string injection;
    const char* step;   // in the message
    bool signatureLeft; // NAME.sig in place (only the folder's sync failed)
};

class InjectedFailureTest : public ::testing::TestWithParam<InjectedCase> {};

TEST_P(InjectedFailureTest, IsReportedWithItsStepAndLeavesNothingHalfDone)
{
    const InjectedCase& c = GetParam();
    TempDir dir;
    const std::string sealed = dir.File("cam1.avi");
    WriteText(sealed, "frames");
    const Traced traced = UnderStrace(dir, sealed, {c.injection});
    // strace passes on the exit status of the program it runs, so 1 is the probe's report of a
    // failed write.
    EXPECT_EQ(traced.result.exitCode, 1) << traced.result.err;
    EXPECT_NE(traced.result.err.find(c.step), std::string::npos) << traced.result.err;
    std::vector<std::string> expected = {"cam1.avi", "strace.log"};
    // Names() is sorted, so the signature goes between cam1.avi and strace.log.
    if (c.signatureLeft) expected.insert(expected.begin() + 1, "cam1.avi.sig");
    EXPECT_EQ(Names(dir), expected);
}

// "when" picks the call that fails: the first fsync is the file's, the second the folder's. With
// when=1 the failed write is the file's, and the probe can still write its message to standard
// error. A failed folder sync comes after the rename, so NAME.sig stays although an error is
// reported.
const InjectedCase kInjected[] = {
    {"disk full", "write:error=ENOSPC:when=1", "(write): No space left on device", false},
    {"file sync", "fsync:error=EIO:when=1", "(fsync): Input/output error", false},
    {"rename", "renameat2:error=EXDEV", "(rename)", false},
    {"folder sync", "fsync:error=EIO:when=2", "(fsync folder)", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, InjectedFailureTest, ::testing::ValuesIn(kInjected), NamedCase<InjectedCase>);

}  // namespace
