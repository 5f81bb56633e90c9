// Hostile files for the seal tool: links planted by another user, pipes, sockets and devices
// matched by a pattern, and another program that writes to a file, cuts it or replaces it while
// it is being sealed without honouring the share modes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "seal/engine/seal_trailer.h"
#include "tools/sealcheck/sealcheck.h"
#include "tests/seal/seal_fixture.h"
#include "tests/seal/syscall_watch.h"
#include "framework/file.h"
#include "tests/support/hostile_names.h"
#include "tests/support/other_process.h"
#include "tests/support/shared_station.h"
#include "tests/support/tmpfs.h"

using testing_support::PatternBytes;
using testing_support::ReadAll;
using testing_support::WriteAll;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr size_t kLength = 3 * 4096 + 100;  // the first message check comes with bytes still unread

// Another program's write, through its own descriptor and without the file layer's share modes.
void ForeignWrite(const std::string& path, const Bytes& bytes, off_t at = -1)
{
    // A negative offset appends through O_APPEND, wherever the end is by then; any other offset
    // overwrites in place and can leave the size unchanged.
    const int fd = ::open(path.c_str(), O_WRONLY | (at < 0 ? O_APPEND : 0));
    ASSERT_GE(fd, 0) << path;
    const ssize_t n = at < 0 ? ::write(fd, bytes.data(), bytes.size()) : ::pwrite(fd, bytes.data(), bytes.size(), at);
    EXPECT_EQ(n, ssize_t(bytes.size()));
    ::close(fd);
}

// Another process appends to the file and ends; it may be kept waiting in its open.
pid_t AppendFromAnotherProcess(const std::string& path, const Bytes& bytes)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        const bool done = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        ::_exit(done ? 0 : 1);
    }
    return child;
}

// Whether the child ended within `limit`; it is reaped then.
bool EndsWithin(pid_t child, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Whether the file system of `path` grants write leases: the pass takes its own bytes off again
// only under one, and leaves them (saying where) on one that has none, such as NFS.
bool LeasesWork(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR);
    const bool granted = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
    if (fd >= 0) ::close(fd);
    return granted;
}

Bytes Joined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class HostileFilesTest : public seal_testing::SealFixture {
protected:
    // The watch is armed through free functions and its callbacks refer to the test's variables,
    // so it is disarmed here even when a failed ASSERT leaves a test early.
    ~HostileFilesTest() override { syscall_watch::Disarm(); }

    int Sealcheck(std::vector<std::string> args)
    {
        std::vector<const char*> argv{"sealcheck"};
        for (const auto& a : args) argv.push_back(a.c_str());
        out.str("");
        err.str("");
        std::istringstream in;
        return sealcheck::SealcheckMain(int(argv.size()), argv.data(), in, out, err);
    }

    std::string ChangedText(const std::string& file) const
    {
        return file + " was changed by another program while it was being sealed.";
    }

    std::ostringstream out, err;
    // Members are initialised in the order of declaration, after the base fixture: the file must
    // exist before original reads it.
    std::string path = MakeFile("clip.avi", kLength);
    Bytes original = ReadAll(path);
    testing_support::HangGuard guard{25};
};

class RecordingSink : public IItemStatusSink {
public:
    void SetItemStatus(int index, int status) override { statuses.emplace_back(index, status); }
    std::vector<std::pair<int, int>> statuses;
};

}  // namespace

TEST_F(HostileFilesTest, AnotherUsersLinkIsNeitherSealedNorReadWhileTheUsersOwnLinksAre)
{
    std::filesystem::create_directory(dir.path() / "recordings");
    const std::string notes = MakeFile("notes.txt", 300, 3), own = MakeFile("own.avi", 200, 4);
    const std::string planted = dir.File("recordings/evening.avi"), ownLink = dir.File("recordings/early.avi");
    if (auto why = testing_support::PlantForeignLink(notes, planted); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(symlink(own.c_str(), ownLink.c_str()), 0);
    const std::string plain = MakeFile("recordings/e1.avi", 100);
    const Bytes notesBefore = ReadAll(notes);

    EXPECT_EQ(Sealcheck({"--seal", "--any-file", dir.File("recordings/e*.avi")}), 1);
    EXPECT_NE(out.str().find("FAILED\t" + planted + "\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("SEALED\t" + ownLink + "\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("SEALED\t" + plain + "\n"), std::string::npos) << out.str();
    EXPECT_EQ(ReadAll(notes), notesBefore);
    EXPECT_EQ(std::filesystem::file_size(own), 200u + kSealTrailerSize);
    EXPECT_NE(err.str().find("Access to " + planted + " was denied.\n"), std::string::npos) << err.str();

    EXPECT_EQ(Sealcheck({planted, ownLink}), 2);
    EXPECT_EQ(out.str(), "ERROR\t" + planted + "\nGOOD\t" + ownLink + "\n");
}

TEST_F(HostileFilesTest, PipesSocketsAndDevicesMatchedByAPatternAreRefusedAtOnce)
{
    std::filesystem::create_directory(dir.path() / "odd");
    const std::string pipe = dir.File("odd/pipe.avi"), socket = dir.File("odd/socket.avi"), zero = dir.File("odd/zero.avi");
    ASSERT_TRUE(testing_support::MakeFifo(pipe));
    const int listening = testing_support::BindSocket(socket);
    ASSERT_GE(listening, 0);
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);

    EXPECT_EQ(Sealcheck({"--seal", "--any-file", dir.File("odd/*.avi")}), 1);
    for (const std::string& p : {pipe, socket, zero}) {
        EXPECT_NE(out.str().find("FAILED\t" + p + "\n"), std::string::npos) << out.str();
        // sealcheck reports the file layer's boxes on standard error, one line each.
        EXPECT_NE(err.str().find("Access to " + p + " was denied.\n"), std::string::npos) << err.str();
    }
    EXPECT_EQ(Sealcheck({pipe, socket, zero}), 2);
    EXPECT_EQ(out.str(), "ERROR\t" + pipe + "\nERROR\t" + socket + "\nERROR\t" + zero + "\n");
    ::close(listening);
}

// Each change happens at the first message check, while the pass is still reading.
TEST_F(HostileFilesTest, AFileChangedWhileItIsReadGetsNoSealAndFails)
{
    const Bytes extra{0xAA, 0xBB, 0xCC};
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<Bytes()> expected;  // what the file at `path` then holds
    } cases[] = {
        {"appended", [&] { ForeignWrite(path, extra); }, [&] { return Joined(original, extra); }},
        {"cut", [&] { ASSERT_EQ(::truncate(path.c_str(), 3 * 4096), 0); },
         [&] { return Bytes(original.begin(), original.begin() + 3 * 4096); }},
        {"overwritten in place", [&] { ForeignWrite(path, extra, 10); },
         [&] {
             // Three bytes change at offset 10 and the length stays 12388, so a comparison of
             // sizes alone would miss this change.
             Bytes b = original;
             std::copy(extra.begin(), extra.end(), b.begin() + 10);
             return b;
         }},
        {"replaced by rename",
         [&] {
             // After the rename an open descriptor still refers to the old file, now at path.old,
             // while path names a new file of 3 bytes. Neither may receive a seal.
             std::filesystem::rename(path, path + ".old");
             WriteAll(path, extra);
         },
         [&] { return extra; }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path + ".old");
        WriteAll(path, original);
        // A modification time of the past, so a change in place shows also on a coarse clock.
        const timespec past[2] = {{946684800, 0}, {946684800, 0}};
        // The times are set after WriteAll, because writing the content would bring the
        // modification time back to the present.
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
        boxes.boxes.clear();
        // The cases share one document, so the job flag, the boxes and the check count start
        // afresh for each.
        doc.m_bContinue = TRUE;
        checks = 0;
        onCheck = [&](int n) {
            // Changing the file at the first check only keeps the expected content exact; an
            // append at each check would add its bytes several times.
            if (n == 1) c.change();
        };
        EXPECT_FALSE(doc.SealFile(path)) << c.name;
        EXPECT_EQ(ReadAll(path), c.expected()) << c.name << ": no seal is added";
        if (std::filesystem::exists(path + ".old")) {
            EXPECT_EQ(ReadAll(path + ".old"), original) << c.name;
        }
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ChangedText(path)}) << c.name;
        // FALSE here would mean that the whole job was stopped; a changed file fails alone.
        EXPECT_TRUE(doc.m_bContinue) << c.name << ": the job goes on";
    }
}

// The change comes in the last moment, after the checks before the trailer's write.
TEST_F(HostileFilesTest, AFileChangedJustBeforeItsTrailerIsWrittenKeepsTheOtherProgramsBytesAndNoSeal)
{
    if (!LeasesWork(path)) GTEST_SKIP() << "no write leases on the test folder's file system";
    const Bytes extra{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    syscall_watch::BeforeWrite(path, kSealTrailerSize, [&] { ForeignWrite(path, extra); });
    EXPECT_FALSE(doc.SealFile(path));
    EXPECT_EQ(ReadAll(path), Joined(original, extra)) << "the other program's bytes stay, the trailer is taken off";
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ChangedText(path)});

    boxes.boxes.clear();
    WriteAll(path, original);
    syscall_watch::BeforeWrite(path, kSealTrailerSize, [&] {
        std::filesystem::rename(path, path + ".old");
        WriteAll(path, extra);
    });
    EXPECT_FALSE(doc.SealFile(path));
    EXPECT_EQ(ReadAll(path + ".old"), original) << "the trailer written to the file moved away is taken off";
    EXPECT_EQ(ReadAll(path), extra);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ChangedText(path)});
    EXPECT_TRUE(doc.m_bContinue);
}

TEST_F(HostileFilesTest, TheRunGoesOnAfterAChangedFile)
{
    const std::string second = MakeFile("second.avi", 500, 9);
    doc.m_arrPaths = {path, second};
    doc.m_nFileCount = 2;
    onCheck = [&](int n) {
        if (n == 1) ForeignWrite(path, {0x42});
    };
    RecordingSink sink;
    doc.RunJob(&sink);
    // Each file is reported as processing before its outcome, and the failure of item 0 does not
    // keep item 1 from being sealed.
    EXPECT_EQ(sink.statuses, (std::vector<std::pair<int, int>>{
                                 {0, ITEM_PROCESSING}, {0, ITEM_FAILED}, {1, ITEM_PROCESSING}, {1, ITEM_SUCCESS}}));
    EXPECT_EQ(doc.m_nFailedCount, 1u);
    EXPECT_EQ(std::filesystem::file_size(second), 500u + kSealTrailerSize);
    // One foreign byte and no trailer.
    EXPECT_EQ(std::filesystem::file_size(path), kLength + 1);
}

// Syncing a file waits for every program's unwritten data of it: only a file the pass wrote to is
// made durable.
TEST_F(HostileFilesTest, OnlyAFileThePassWroteToIsSynced)
{
    // The order of the cases matters: "sealed" leaves the seal that the two cases after it need.
    struct Case {
        const char* name;
        std::function<void()> run;
        int syncs;
    } cases[] = {
        {"stopped by Abort",
         [&] {
             onCheck = [&](int) { doc.m_bContinue = FALSE; };
             // A pass stopped by Abort still returns TRUE; m_bContinue is what tells it from a
             // finished one.
             EXPECT_TRUE(doc.SealFile(path));
             EXPECT_FALSE(doc.m_bContinue);
         },
         0},
        {"changed while read",
         [&] {
             onCheck = [&](int n) {
                 if (n == 1) ForeignWrite(path, {7});
             };
             EXPECT_FALSE(doc.SealFile(path));
         },
         0},
        {"sealed", [&] { EXPECT_TRUE(doc.SealFile(path)); }, 1},
        {"already sealed", [&] { EXPECT_TRUE(doc.SealFile(path)); }, 0},
        {"probed and verified",
         [&] {
             EXPECT_TRUE(doc.ProbeSeal(path));
             EXPECT_TRUE(doc.VerifySeal(path));
             EXPECT_EQ(doc.m_nSealState, SEAL_GOOD);
         },
         0},
    };
    for (const Case& c : cases) {
        // The case before has appended a byte, so the content is restored here. The later cases
        // must not do this, or they would lose the seal.
        if (std::string(c.name) == "sealed") WriteAll(path, original);
        doc.m_bContinue = TRUE;
        checks = 0;
        // The callback of an earlier case would otherwise stop or change this one.
        onCheck = {};
        // Counting starts after the file has been prepared, so it covers the case's own run.
        syscall_watch::CountSyncs(path);
        c.run();
        EXPECT_EQ(syscall_watch::Syncs(), c.syncs) << c.name;
    }
}

// The trailer does not fit after another program's append: a real full disk. The pass takes away
// only what it wrote itself, and nothing of the other program's bytes.
TEST_F(HostileFilesTest, AFullDiskAfterAForeignAppendKeepsTheForeignBytes)
{
    const std::string mnt = dir.File("mnt");
    std::filesystem::create_directory(mnt);
    if (auto why = testing_support::MountTmpfs(mnt, 8192); !why.empty()) GTEST_SKIP() << why;
    const Bytes foreign(96, 0xEE);
    const std::string full = "File save fail. \n\nThe floppy disk may be full. (L2)";
    struct Case {
        size_t length;   // the file's own bytes; 8192 is the disk
        bool heldOpen;   // a reader has the file open, so the pass cannot be sure of its end
        std::string text;
    } cases[] = {
        {8096, false, full},  // the foreign bytes fill the disk: nothing of the trailer is written
        {8076, false, full},  // 20 bytes of the trailer fit, and are taken off again
        {8076, true, full + "\n\nAn incomplete seal record (20 bytes) was left at offset 8172."},
    };
    for (const Case& c : cases) {
        const std::string file = mnt + "/full.avi";
        std::filesystem::remove(file);
        const Bytes own = PatternBytes(c.length, 11);
        WriteAll(file, own);
        std::optional<testing_support::OtherProcessHolding> reader;
        if (c.heldOpen) reader.emplace(file, CFile::modeRead | CFile::shareDenyNone);
        boxes.boxes.clear();
        doc.m_bContinue = TRUE;
        syscall_watch::BeforeWrite(file, kSealTrailerSize, [&] { ForeignWrite(file, foreign); });
        EXPECT_FALSE(doc.SealFile(file)) << c.length;
        reader.reset();
        const Bytes now = ReadAll(file);
        ASSERT_GE(now.size(), own.size() + foreign.size()) << c.length << ": the other program's bytes were cut away";
        EXPECT_EQ(Bytes(now.begin(), now.begin() + long(own.size() + foreign.size())), Joined(own, foreign)) << c.length;
        EXPECT_EQ(now.size(), own.size() + foreign.size() + (c.heldOpen ? 20 : 0)) << c.length;
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.text}) << c.length;
        EXPECT_FALSE(doc.m_bContinue);
        EXPECT_EQ(doc.m_nProgress, 0);
    }
    testing_support::UnmountTmpfs(mnt);
}

// A file changed just before its trailer went on: the trailer is taken off again. Another
// program that appends while that is being done, after the pass looked at the file's end and
// before it cuts, keeps its bytes: it waits until the cut is done.
TEST_F(HostileFilesTest, AForeignAppendDuringTheUndoIsKept)
{
    if (!LeasesWork(path)) GTEST_SKIP() << "no write leases on the test folder's file system";
    const Bytes first(10, 0x11), second(33, 0x22);
    syscall_watch::BeforeWrite(path, kSealTrailerSize, [&] { ForeignWrite(path, first); });
    pid_t appender = -1;
    bool appendedAtOnce = false;
    syscall_watch::BeforeTruncate(path, [&] {
        appender = AppendFromAnotherProcess(path, second);
        appendedAtOnce = EndsWithin(appender, std::chrono::milliseconds(500));
    });
    EXPECT_FALSE(doc.SealFile(path));
    ASSERT_GT(appender, 0) << "the pass never cut the file back";
    EXPECT_FALSE(appendedAtOnce) << "the other program could write while the pass was cutting";
    if (!appendedAtOnce) {
        EXPECT_TRUE(EndsWithin(appender, std::chrono::seconds(10)));
    }
    EXPECT_EQ(ReadAll(path), Joined(Joined(original, first), second)) << "every foreign byte stays, the trailer goes";
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ChangedText(path)});
}

// Where it cannot be sure that nobody else writes at the end (another program has the file
// open), the pass leaves its trailer where it is and says where.
TEST_F(HostileFilesTest, ATrailerThatCannotSurelyBeTakenOffIsLeftAndNamed)
{
    const Bytes extra(10, 0x33);
    testing_support::OtherProcessHolding reader(path, CFile::modeRead | CFile::shareDenyNone);
    ASSERT_TRUE(reader.opened());
    syscall_watch::BeforeWrite(path, kSealTrailerSize, [&] { ForeignWrite(path, extra); });
    EXPECT_FALSE(doc.SealFile(path));
    const Bytes now = ReadAll(path);
    ASSERT_EQ(now.size(), kLength + extra.size() + kSealTrailerSize);
    EXPECT_EQ(Bytes(now.begin(), now.begin() + long(kLength + extra.size())), Joined(original, extra));
    const std::string at = std::to_string(kLength + extra.size());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ChangedText(path) + "\n\nA seal record was left at offset " + at + "."});

    EXPECT_EQ(Sealcheck({"--seal", "--any-file", path}), 0);
    EXPECT_EQ(out.str(), "SKIPPED\t" + path + "\n") << "the file ends in a seal that does not verify";
    EXPECT_EQ(Sealcheck({path}), 1);
    EXPECT_EQ(out.str(), "BAD\t" + path + "\n");
}

namespace {

class SharedFolderSealTest : public seal_testing::SealFixture,
                             public testing::WithParamInterface<testing_support::Planter> {};

}  // namespace

TEST_P(SharedFolderSealTest, AFolderReplacedByAnotherUsersLinkIsNeitherProbedNorSealedNorSearched)
{
    testing_support::SharedStation station;
    const std::string day = station.Private("day.avi"), sealed = station.Private("sealed.avi");
    WriteAll(day, PatternBytes(300));
    WriteAll(sealed, PatternBytes(200, 2));
    ASSERT_TRUE(doc.SealFile(sealed));
    const Bytes dayBefore = ReadAll(day), sealedBefore = ReadAll(sealed);
    if (auto why = station.ReplaceDay1ByLink(GetParam()); !why.empty()) GTEST_SKIP() << why;

    const std::string throughDay = station.Share("day1/day.avi"), throughSealed = station.Share("day1/sealed.avi");
    EXPECT_FALSE(doc.ProbeSeal(throughDay));
    EXPECT_FALSE(doc.VerifySeal(throughSealed));
    EXPECT_FALSE(doc.SealFile(throughDay));
    doc.m_bForceReseal = TRUE;
    EXPECT_FALSE(doc.SealFile(throughSealed));
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Access to " + throughDay + " was denied.",
                                                       "Access to " + throughSealed + " was denied."}));

    // Mesker's pattern: the folder is not searched, so the job takes nothing.
    CMeskerDoc job;
    EXPECT_TRUE(job.OnOpenDocument(station.Share("day1/*.avi").c_str()));
    EXPECT_TRUE(job.m_arrPaths.empty());
    EXPECT_EQ(job.m_nFileCount, 0u);

    EXPECT_EQ(ReadAll(day), dayBefore);
    EXPECT_EQ(ReadAll(sealed), sealedBefore);
}

INSTANTIATE_TEST_SUITE_P(Planters, SharedFolderSealTest,
                         testing::Values(testing_support::Planter::kChildAsOtherUser,
                                         testing_support::Planter::kLinkGivenToOtherUser));
