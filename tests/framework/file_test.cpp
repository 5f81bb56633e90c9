/*
 * Runs the file layer against real files in temporary directories: opening, sharing, seeking,
 * writing to a full disk, and the buffered archive that reads through a file. Failed opens are
 * mostly examined through OpenCause, which returns a cause and throws nothing. Failures in Read,
 * Write, Seek and archive extraction arrive as thrown pointers, and the handler that catches one
 * has to Delete it. The tables of causes and texts are checked apart from any file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "framework/archive.h"
#include "framework/file.h"
#include "framework/string_table.h"
#include "tests/support/other_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmpfs.h"

using testing_support::TempDir;
using testing_support::WriteAll;

namespace {

// Gives the cause of a failed open, or none when it succeeds. The CFile is local and closes on
// return, so a successful open cannot collide with the next case.
int OpenCause(const std::string& path, UINT flags)
{
    CFile f;
    // Handing Open an exception object makes it fill that in and return false instead of throwing.
    // The object lives on the stack, so it needs no Delete.
    CFileException e;
    if (f.Open(path.c_str(), flags, &e)) return CFileException::none;
    EXPECT_EQ(e.m_strFileName, path);
    return e.m_cause;
}

// With no share flag the open is exclusive: kRead clashes even with another reader, as the sharing
// table below shows.
constexpr UINT kRead = CFile::modeRead;                                 // 0x0000
constexpr UINT kReadShared = CFile::modeRead | CFile::shareDenyWrite;  // 0x0020
constexpr UINT kReadWrite = CFile::modeReadWrite | CFile::shareDenyWrite;  // 0x0022
constexpr UINT kCreate = CFile::modeCreate | CFile::modeWrite;          // 0x1001

}  // namespace

// The modes are bit sums, so 0x0022 is read-write 0x0002 plus deny-write 0x0020, and 0x1001 is
// create 0x1000 plus write 0x0001.
TEST(CFileTest, FlagValuesAreThePlatformOnes)
{
    EXPECT_EQ(kRead, 0x0000u);
    EXPECT_EQ(kReadShared, 0x0020u);
    EXPECT_EQ(kReadWrite, 0x0022u);
    EXPECT_EQ(kCreate, 0x1001u);
}

TEST(CFileTest, OpenFailuresCarryTheirCause)
{
    TempDir dir;
    WriteAll(dir.File("ro"), {1, 2, 3});
    // The kernel lets root write despite these bits, so the accessDenied rows hold for root only
    // if the file layer looks at the mode itself.
    chmod(dir.File("ro").c_str(), 0444);
    std::filesystem::create_directory(dir.path() / "sub");

    // A missing folder and a missing file both give fileNotFound, while "ro/x" uses a regular file
    // as a folder and gives badPath. A folder is refused even for reading, although the system's
    // own open would allow that.
    struct Case {
        std::string path;
        UINT flags;
        int cause;
    } cases[] = {
        {dir.File("missing"), kRead, CFileException::fileNotFound},
        {dir.File("missing/x"), kRead, CFileException::fileNotFound},
        {dir.File("ro/x"), kRead, CFileException::badPath},
        {dir.File("ro"), kReadWrite, CFileException::accessDenied},  // also for root
        {dir.File("ro"), kCreate, CFileException::accessDenied},
        {dir.File("ro"), kReadShared, CFileException::none},
        {dir.File("sub"), kRead, CFileException::accessDenied},
        {dir.File("sub"), kReadWrite, CFileException::accessDenied},
        {"", kRead, CFileException::badPath},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenCause(c.path, c.flags), c.cause) << c.path << " flags " << c.flags;
    // A refused create does not empty the read-only file.
    EXPECT_EQ(std::filesystem::file_size(dir.File("ro")), 3u);
}

TEST(CFileTest, ShareModesBetweenOpeners)
{
    TempDir dir;
    const std::string path = dir.File("f");
    WriteAll(path, {1, 2, 3, 4});
    // The second open succeeds only if neither side denies an access the other holds. Two
    // kReadShared openers both read and both deny writing, so they agree; kReadWrite then
    // kReadShared fails because the second denies the writing that the first already has.
    struct Case {
        UINT first, second;
        bool secondOpens;
    } cases[] = {
        {kReadShared, kReadShared, true},    // readers that deny writing share
        {kReadShared, kReadWrite, false},    // a writer is denied
        {kReadWrite, kReadShared, false},    // a writer is there: denying writing fails
        {kReadWrite, kReadWrite, false},
        {kRead, kReadShared, false},         // exclusive
        {kReadShared, kRead, false},
        {kCreate, kReadShared, false},
        {kReadShared, kCreate, false},
        {CFile::modeRead | CFile::shareDenyNone, CFile::modeWrite | CFile::shareDenyNone, true},
    };
    for (const Case& c : cases) {
        // Written afresh for each row, because a row whose first mode is kCreate leaves the file
        // empty.
        WriteAll(path, {1, 2, 3, 4});
        CFile a;
        ASSERT_TRUE(a.Open(path.c_str(), c.first));
        // Measured after the first open, which may itself have emptied the file: 0 for kCreate, 4
        // otherwise. The later comparison then shows only what the second open did.
        const auto sizeBefore = std::filesystem::file_size(path);
        EXPECT_EQ(OpenCause(path, c.second), c.secondOpens ? int(CFileException::none) : int(CFileException::sharingViolation))
            << std::hex << c.first << " then " << c.second;
        // A refused create leaves the content alone.
        if (!c.secondOpens) {
            EXPECT_EQ(std::filesystem::file_size(path), sizeBefore);
        }
    }
}

TEST(CFileTest, ShareModesHoldAcrossProcesses)
{
    TempDir dir;
    const std::string path = dir.File("f");
    WriteAll(path, {1});
    {
        // The inner block bounds the holder's life. Its destructor runs at the closing brace,
        // before the last open, which has to succeed.
        testing_support::OtherProcessHolding other(path, kReadWrite);
        // Without this check a holder that failed to open the file would make the sharing
        // assertions below fail for a misleading reason.
        ASSERT_TRUE(other.opened());
        EXPECT_EQ(OpenCause(path, kReadShared), CFileException::sharingViolation);
        EXPECT_EQ(OpenCause(path, kReadWrite), CFileException::sharingViolation);
    }
    EXPECT_EQ(OpenCause(path, kReadWrite), CFileException::none);  // gone with the process
}

TEST(CFileTest, ReadWriteSeekAndLength)
{
    TempDir dir;
    const std::string path = dir.File("f");
    CFile f(path.c_str(), kCreate);
    f.Write("abcdef", 6);
    EXPECT_EQ(f.GetLength(), 6u);
    f.Flush();
    f.Close();

    CFile r(path.c_str(), kReadShared);
    char buf[8] = {};
    EXPECT_EQ(r.Seek(2, CFile::begin), 2u);
    // Eight bytes are asked for at offset 2 of 6, so four come back. A short read is no error, and
    // the next read returns 0 at the end of the file and does not throw.
    EXPECT_EQ(r.Read(buf, 8), 4u);
    // The buffer started zeroed and only four bytes were filled, so the text is already
    // terminated.
    EXPECT_STREQ(buf, "cdef");
    EXPECT_EQ(r.Read(buf, 8), 0u);

    try {
        // Seven back from the end of a six-byte file would be offset -1.
        r.Seek(-7, CFile::end);
        FAIL() << "a seek before the start must fail";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::badSeek);
        EXPECT_EQ(e->ErrorText(), "Seek failed on " + path);
        e->Delete();
    }
}

TEST(CFileTest, OperationsOnAFileThatIsNotOpenRaiseNotFoundWithoutAName)
{
    TempDir dir;
    CFile f;
    // No exception object is passed, and a failed Open still only returns false. It leaves no name
    // behind either, since the error below speaks of an unnamed file and not of "missing".
    EXPECT_FALSE(f.Open(dir.File("missing").c_str(), kRead));
    char buf[4];
    try {
        f.Read(buf, 4);
        FAIL() << "a read on a file that is not open must raise";
    } catch (CFileException* e) {
        EXPECT_EQ(e->ErrorText(), "an unnamed file was not found.");
        e->Delete();
    }
}

TEST(CFileTest, CreateEmptiesAnExistingFile)
{
    TempDir dir;
    const std::string path = dir.File("f");
    WriteAll(path, {1, 2, 3});
    // kCreate lacks modeNoTruncate, so the three existing bytes are dropped by the open itself,
    // before anything is written.
    CFile f(path.c_str(), kCreate);
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST(CFileTest, GetStatusGivesSizeAndExistence)
{
    TempDir dir;
    WriteAll(dir.File("f"), std::vector<unsigned char>(5000));
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(dir.File("f").c_str(), st));
    EXPECT_EQ(st.m_size, 5000u);
    // A missing file is an ordinary false result here, not an exception.
    EXPECT_FALSE(CFile::GetStatus(dir.File("nope").c_str(), st));
}

TEST(CFileTest, ShortWriteOnAFullDiskRaisesDiskFull)
{
    TempDir dir;
    const std::string mnt = dir.File("mnt");
    std::filesystem::create_directory(mnt);
    // Mounting needs rights the test may not have. The helper returns an empty string on success
    // and otherwise the reason, which becomes the skip message.
    if (auto why = testing_support::MountTmpfs(mnt, 64 * 1024); !why.empty()) GTEST_SKIP() << why;
    {
        // The enclosing block closes this file before the unmount, because an open file keeps a
        // mount busy.
        CFile f((mnt + "/big").c_str(), kCreate);
        // 256 KiB against a 64 KiB file system: at most a quarter can be stored, so the write has
        // to come up short.
        std::vector<char> block(256 * 1024, 'x');
        try {
            f.Write(block.data(), UINT(block.size()));
            FAIL() << "the write cannot fit";
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, CFileException::diskFull);
            EXPECT_EQ(e->ErrorText(), "Disk full while accessing " + mnt + "/big.");
            e->Delete();
        }
    }
    testing_support::UnmountTmpfs(mnt);
}

// An empty name is replaced by "an unnamed file", as the second row shows.
TEST(CFileExceptionTest, TextsByCause)
{
    struct Case {
        int cause;
        const char* name;
        const char* text;
    } cases[] = {
        {1, "x.avi", "An unknown error occurred while accessing x.avi."},
        {2, "", "an unnamed file was not found."},
        {3, "x.avi", "x.avi contains an invalid path."},
        {4, "x.avi", "x.avi could not be opened because there are too many open files."},
        {5, "x.avi", "Access to x.avi was denied."},
        {6, "x.avi", "An invalid file handle was associated with x.avi."},
        {9, "x.avi", "Seek failed on x.avi"},
        {10, "x.avi", "A hardware I/O error was reported while accessing x.avi."},
        {11, "x.avi", "A sharing violation occurred while accessing x.avi."},
        {12, "x.avi", "A locking violation occurred while accessing x.avi."},
        {13, "x.avi", "Disk full while accessing x.avi."},
        {14, "x.avi", "An attempt was made to access x.avi past its end."},
    };
    for (const Case& c : cases) EXPECT_EQ(CFileException(c.cause, 0, c.name).ErrorText(), c.text);

    // Ten characters hold the first nine of the message and the terminator. The text is cut inside
    // the file name, yet the call still reports success.
    char small[10];
    EXPECT_TRUE(CFileException(2, 0, "abcdefghijkl").GetErrorMessage(small, sizeof small));
    EXPECT_STREQ(small, "abcdefghi");
}

// Several errors share one cause, such as EACCES and EROFS, so a cause cannot be turned back into
// its errno. EXDEV has no cause of its own and falls to genericException.
TEST(CFileExceptionTest, CausesFromErrno)
{
    struct Case {
        int err, cause;
    } cases[] = {
        {ENOENT, CFileException::fileNotFound}, {ENOTDIR, CFileException::badPath},
        {EMFILE, CFileException::tooManyOpenFiles}, {EACCES, CFileException::accessDenied},
        {EROFS, CFileException::accessDenied}, {EBADF, CFileException::invalidFile},
        {EIO, CFileException::hardIO}, {ENOSPC, CFileException::diskFull},
        {EDQUOT, CFileException::diskFull}, {EXDEV, CFileException::genericException},
    };
    for (const Case& c : cases) EXPECT_EQ(CFileException::OsErrorToException(c.err), c.cause) << c.err;
}

namespace {

// Counts the reads the archive makes and their sizes.
class CountingFile : public CFile {
public:
    // The archive holds a plain CFile pointer and reaches this through virtual dispatch. The size
    // is noted before the read, so a request that returns nothing at the end of the file is
    // counted too.
    UINT Read(void* buffer, UINT count) override
    {
        requests.push_back(count);
        return CFile::Read(buffer, count);
    }
    std::vector<UINT> requests;
};

}  // namespace

TEST(CArchiveTest, OneReadOfTheBufferSizePerRefillAndEndOfFile)
{
    TempDir dir;
    const std::string path = dir.File("f");
    const auto bytes = testing_support::PatternBytes(10000);
    WriteAll(path, bytes);
    CountingFile f;
    ASSERT_TRUE(f.Open(path.c_str(), kReadShared));
    CArchive ar(&f, CArchive::load, 4096);
    BYTE b;
    for (size_t i = 0; i < bytes.size(); ++i) {
        ar >> b;
        ASSERT_EQ(b, bytes[i]) << i;
    }
    // 10000 bytes are 4096 + 4096 + 1808. Each refill asks for the whole buffer, even the last,
    // and taking the final byte does not start a fourth read.
    EXPECT_EQ(f.requests, (std::vector<UINT>{4096, 4096, 4096}));
    try {
        ar >> b;
        FAIL() << "past the end";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
    // The failed extraction made one more request, which returned no bytes and became endOfFile.
    EXPECT_EQ(f.requests.size(), 4u);
}

TEST(CArchiveTest, FlushSeeksBackOverUnreadBytes)
{
    TempDir dir;
    const std::string path = dir.File("f");
    WriteAll(path, testing_support::PatternBytes(5000));
    CFile f(path.c_str(), kReadShared);
    CArchive ar(&f, CArchive::load, 4096);
    BYTE b;
    for (int i = 0; i < 10; ++i) ar >> b;
    // Only ten bytes were taken, but the first refill moved the file on by a whole buffer.
    EXPECT_EQ(f.GetPosition(), 4096u);
    ar.Flush();
    // 4086 of the 4096 buffered bytes were unread, and seeking back over them gives 4096 - 4086 =
    // 10. Whoever uses the file directly afterwards continues where the archive stopped.
    EXPECT_EQ(f.GetPosition(), 10u);
    // Nothing unread is left after the Flush, so closing must not move the position back a second
    // time.
    ar.Close();
    EXPECT_EQ(f.GetPosition(), 10u);
}
