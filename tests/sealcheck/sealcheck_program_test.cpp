// The real sealcheck program: what it prints on standard output and standard error and its exit
// status. Seals are judged with zlib's crc32.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "framework/file.h"
#include "tests/sealcheck/sealcheck_process.h"
#include "tests/support/other_process.h"
#include "tests/support/shared_station.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmpfs.h"

namespace {

using seal_testing::RunSealcheck;
using seal_testing::Stdout;
namespace fs = std::filesystem;

// gtest builds a new fixture object for each test, so each test has a folder of its own and can
// reuse names such as a.avi. Expected output is compared byte for byte, which is why the helpers
// deal in full paths.
class SealcheckProgramTest : public ::testing::Test {
protected:
    // `name` may hold slashes: parent folders are created first, so "top/sub/deep/c.Avi" works in
    // one call. The returned full path is what the tests pass to sealcheck and look for in its
    // output.
    std::string Make(const std::string& name, size_t size, unsigned seed = 3)
    {
        const std::string path = dir.File(name);
        fs::create_directories(fs::path(path).parent_path());
        testing_support::WriteAll(path, testing_support::RiffAviBytes(size, seed));
        return path;
    }
    // Needed where an expectation spells a name in its escaped form, which differs from the path
    // on disk that dir.File gives.
    std::string D() const { return dir.path().string(); }
    testing_support::TempDir dir;
};

// Puts four bytes together, lowest first, whatever the host's own byte order: 78 56 34 12 gives
// 0x12345678. The caller must make sure that at + 3 is inside `b`.
uint32_t Le32(const std::vector<unsigned char>& b, size_t at)
{
    // Each byte is widened before it is shifted: left as an unsigned char it would be promoted to
    // a signed int, and 0x80 or more shifted by 24 would reach the sign bit.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The file carries a seal that zlib agrees with; returns its stamp and stored CRC.
std::pair<uint32_t, uint32_t> ZlibJudgedSeal(const std::string& path)
{
    const auto bytes = testing_support::ReadAll(path);
    EXPECT_GE(bytes.size(), 56u);
    // EXPECT_GE records a failure but goes on, so this return is what keeps size() - 56 from
    // wrapping round and the reads below inside the buffer.
    if (bytes.size() < 56) return {};
    // The seal is the last 56 bytes. In a file of 356 bytes the record starts at 300, the stamp is
    // at 304, the CRC at 308 and the mark at 348 to 351.
    const size_t record = bytes.size() - 56;
    EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 4), "QTSV");
    uLong crc = crc32(0L, Z_NULL, 0);
    // crc32 carries on from the value passed in, so the two calls give one CRC over everything
    // before the record followed by the stamp. The first four bytes of the record are left out.
    // With a forced second seal, "everything before" includes the first seal.
    crc = crc32(crc, bytes.data(), uInt(record));
    crc = crc32(crc, bytes.data() + record + 4, 4);  // the stamp, as stored
    EXPECT_EQ(uint32_t(crc), Le32(bytes, record + 8));
    return {Le32(bytes, record + 4), Le32(bytes, record + 8)};
}

// Gives the form that sealed_at has in the JSON output, in UTC so that the test does not depend on
// the machine's time zone: 86400 becomes 1970-01-02T00:00:00Z. The 20 characters and the closing
// zero fit in `text`.
std::string Utc(uint32_t stamp)
{
    const time_t t = stamp;
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    return text;
}

// Eight lower-case digits with leading zeros, as the JSON output writes a CRC: 0xbeef becomes
// "0000beef". Without the padding, the comparison would fail for CRCs that happen to be small.
std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

// Covers the four check results in one run: a stays GOOD, b is altered after sealing, plain is
// left unsealed and the last name does not exist.
TEST_F(SealcheckProgramTest, JsonCarriesTheStampAndTheCrcOfEachSeal)
{
    const std::string a = Make("a.avi", 5000), b = Make("b.avi", 60), plain = Make("plain.avi", 70);
    // Taken before the run, so that the stamp must lie between this and the time read after it.
    // Both bounds admit equality because the clock counts whole seconds and the run may finish
    // within one.
    const auto before = uint32_t(std::time(nullptr));
    auto sealed = RunSealcheck({"--seal", "--json", a, b});
    EXPECT_EQ(sealed.status, 0) << sealed.err;
    EXPECT_EQ(sealed.out, "{\"path\":\"" + a + "\",\"result\":\"SEALED\"}\n{\"path\":\"" + b + "\",\"result\":\"SEALED\"}\n");
    EXPECT_EQ(sealed.err, "");

    // Both seals are read before b is altered, since the CRC comparison inside would fail
    // afterwards. The values are kept for the expected output of the check.
    const auto [stampA, crcA] = ZlibJudgedSeal(a);
    const auto [stampB, crcB] = ZlibJudgedSeal(b);
    EXPECT_GE(stampA, before);
    EXPECT_LE(stampA, uint32_t(std::time(nullptr)));
    auto bytes = testing_support::ReadAll(b);
    // Changes the content and leaves the seal at the end intact, so b is BAD yet its stamp and
    // stored CRC can still be reported.
    bytes[3] ^= 0x40;
    testing_support::WriteAll(b, bytes);

    const std::string missing = dir.File("missing.avi");
    const auto checked = RunSealcheck({"--json", a, b, plain, missing});
    // One ERROR makes the status 2, even with BAD and NONE files in the same run, which by
    // themselves give 1.
    EXPECT_EQ(checked.status, 2);
    // One object per line, in the order named. Only files with a seal have sealed_at and crc; an
    // ERROR has instead the text that also goes to standard error.
    EXPECT_EQ(checked.out, "{\"path\":\"" + a + "\",\"state\":\"GOOD\",\"sealed_at\":\"" + Utc(stampA) + "\",\"crc\":\"" +
                               Hex(crcA) + "\"}\n" + "{\"path\":\"" + b + "\",\"state\":\"BAD\",\"sealed_at\":\"" +
                               Utc(stampB) + "\",\"crc\":\"" + Hex(crcB) + "\"}\n" + "{\"path\":\"" + plain +
                               "\",\"state\":\"NONE\"}\n" + "{\"path\":\"" + missing +
                               "\",\"state\":\"ERROR\",\"error\":\"" + missing + " was not found.\"}\n");
    // The warning counts each state in the order in which it first turned up, here BAD, NONE,
    // ERROR. GOOD files appear only in the total, hence 3 of 4.
    EXPECT_EQ(checked.err, "sealcheck: " + missing + " was not found.\n" +
                               "sealcheck: WARNING: 3 of 4 files are not GOOD: 1 BAD, 1 NONE, 1 ERROR\n");
}

// One case of a file that cannot be checked or sealed; "@" stands for the test's folder.
struct ProblemCase {
    // Must not be empty, and "--seal" has to come first when it is given: the test looks at the
    // first argument alone to choose the warning it expects.
    std::vector<std::string> args;
    // The same cause gives 2 when checking and 1 when sealing, so several problems are listed once
    // for each mode.
    int status;
    std::string out;
    std::string problem;  // the one line on standard error before the warning
};

// Takes the folder and helpers from the one base and the case from the other, so the cases can be
// plain data written before any folder exists.
class SealcheckProblemTest : public SealcheckProgramTest, public ::testing::WithParamInterface<ProblemCase> {
protected:
    std::string At(std::string text) const
    {
        // The search starts again from the beginning after each replacement, so the folder's own
        // path must hold no '@', or the loop would not end.
        for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, D());
        return text;
    }
};

// Each case gets the same set of files and names just one of them, or none that exists, so the
// summary is "1 of 1 file" throughout.
TEST_P(SealcheckProblemTest, OneLineNamesTheFileAndTheCause)
{
    Make("short.avi", 7);
    chmod(Make("ro.avi", 100).c_str(), 0444);
    fs::create_directory(dir.File("sub"));
    fs::create_directory(dir.File("empty"));
    // Nobody opens the other end of this named pipe, so an ordinary blocking open could wait for
    // ever. The case expects an access error instead.
    mkfifo(dir.File("fifo.avi").c_str(), 0644);
    testing_support::WriteAll(dir.File("empty.list"), {});

    std::vector<std::string> args;
    for (const auto& a : GetParam().args) args.push_back(At(a));
    const auto r = RunSealcheck(args);
    // Decides between the two endings of the warning: a failed seal is counted as FAILED against
    // SEALED, a failed check as ERROR against GOOD.
    const bool sealing = args[0] == "--seal";
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.out, At(GetParam().out));
    // The whole of standard error is compared, so a second message about the same file would fail
    // the test too.
    EXPECT_EQ(r.err, "sealcheck: " + At(GetParam().problem) + "\nsealcheck: WARNING: 1 of 1 file is not " +
                         (sealing ? "SEALED: 1 FAILED\n" : "GOOD: 1 ERROR\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SealcheckProblemTest,
    ::testing::Values(
        ProblemCase{{"@/short.avi"}, 2, "ERROR\t@/short.avi\n", "@/short.avi is too short to carry a seal (7 bytes)."},
        ProblemCase{{"--seal", "@/short.avi"}, 1, "FAILED\t@/short.avi\n",
                    "@/short.avi is too short to carry a seal (7 bytes)."},
        ProblemCase{{"@/missing.avi"}, 2, "ERROR\t@/missing.avi\n", "@/missing.avi was not found."},
        ProblemCase{{"--seal", "@/missing.avi"}, 1, "FAILED\t@/missing.avi\n", "@/missing.avi was not found."},
        ProblemCase{{"--seal", "@/ro.avi"}, 1, "FAILED\t@/ro.avi\n",
                    "@/ro.avi is read-only: a file without write permission is never sealed."},
        ProblemCase{{"@/sub"}, 2, "ERROR\t@/sub\n", "@/sub is a folder; -r takes the .avi files in it."},
        ProblemCase{{"--seal", "-r", "@/empty"}, 1, "FAILED\t@/empty\n", "no .avi file in @/empty"},
        ProblemCase{{"--files-from", "@/empty.list"}, 2, "ERROR\t@/empty.list\n", "no file is named in the list @/empty.list"},
        ProblemCase{{"--seal", "--files-from", "@/empty.list"}, 1, "FAILED\t@/empty.list\n",
                    "no file is named in the list @/empty.list"},
        ProblemCase{{"@/none-*.avi"}, 2, "ERROR\t@/none-*.avi\n", "no file matches @/none-*.avi"},
        ProblemCase{{"--seal", "@/gone/*.avi"}, 1, "FAILED\t@/gone/*.avi\n",
                    "no file matches @/gone/*.avi: cannot read the folder @/gone: No such file or directory"},
        ProblemCase{{"--seal", "@/fifo.avi"}, 1, "FAILED\t@/fifo.avi\n", "Access to @/fifo.avi was denied."}));

// Checking and sealing must give the same message for a file that another process is writing; only
// the status and the result word differ.
TEST_F(SealcheckProgramTest, AFileHeldForWritingReadsTheSameInBothModes)
{
    const std::string held = Make("held.avi", 300);
    // The writer denies nothing to others, and still both modes must report a sharing violation.
    // It has to stay in scope until both runs are over.
    testing_support::OtherProcessHolding writer(held, CFile::modeWrite | CFile::shareDenyNone);
    // Stops the test here if the file is not held, since the runs below would then meet an
    // ordinary file.
    ASSERT_TRUE(writer.opened());
    const std::string problem = "sealcheck: A sharing violation occurred while accessing " + held + ".\n";
    const auto checked = RunSealcheck({held});
    EXPECT_EQ(checked.status, 2);
    EXPECT_EQ(checked.err, problem + "sealcheck: WARNING: 1 of 1 file is not GOOD: 1 ERROR\n");
    const auto sealed = RunSealcheck({"--seal", held});
    EXPECT_EQ(sealed.status, 1);
    EXPECT_EQ(sealed.out, "FAILED\t" + held + "\n");
    EXPECT_EQ(sealed.err, problem + "sealcheck: WARNING: 1 of 1 file is not SEALED: 1 FAILED\n");
    // Still the size it was made with: a failed attempt leaves no part of a 56-byte seal behind.
    EXPECT_EQ(fs::file_size(held), 300u);
}

// `old` is named twice and reported twice, each time in its place, so a caller can match output
// lines to arguments one for one.
TEST_F(SealcheckProgramTest, SealingReportsInTheOrderNamedAndSkipsOnlySealedFiles)
{
    const std::string old = Make("old.avi", 300), fresh = Make("fresh.avi", 400), shortFile = Make("short.avi", 3);
    ASSERT_EQ(RunSealcheck({"--seal", old}).status, 0);
    const auto r = RunSealcheck({"--seal", old, fresh, shortFile, old});
    // The short file causes the 1. Skipped files alone leave the status at 0, although the warning
    // counts them as not SEALED.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "SKIPPED\t" + old + "\nSEALED\t" + fresh + "\nFAILED\t" + shortFile + "\nSKIPPED\t" + old + "\n");
    EXPECT_EQ(r.err, "sealcheck: " + shortFile + " is too short to carry a seal (3 bytes).\n" +
                         "sealcheck: WARNING: 3 of 4 files are not SEALED: 2 SKIPPED, 1 FAILED\n");
    // 300 bytes and one seal of 56. Another seal added by the second run would make it 412.
    EXPECT_EQ(fs::file_size(old), 356u) << "a sealed file is left as it is";
    ZlibJudgedSeal(fresh);
}

// -q drops the lines for files that are as they should be, while --status drops all output and
// leaves the exit status as the only answer.
TEST_F(SealcheckProgramTest, QuietPrintsOnlyProblemsAndStatusNothing)
{
    const std::string good = Make("good.avi", 200), plain = Make("plain.avi", 200), bad = Make("bad.avi", 200);
    ASSERT_EQ(RunSealcheck({"--seal", good, bad}).status, 0);
    auto bytes = testing_support::ReadAll(bad);
    // One changed bit in the content is enough to turn a sealed file BAD.
    bytes[0] ^= 1;
    testing_support::WriteAll(bad, bytes);

    const auto quiet = RunSealcheck({"-q", good, plain, bad});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, "NONE\t" + plain + "\nBAD\t" + bad + "\n");
    // NONE stands before BAD because plain was named before bad; the counts follow the order of
    // the files, not a fixed list.
    EXPECT_EQ(quiet.err, "sealcheck: WARNING: 2 of 3 files are not GOOD: 1 NONE, 1 BAD\n");

    // The missing file raises the status from the 1 of the run above to 2, with nothing printed to
    // explain it.
    const auto silent = RunSealcheck({"--status", good, plain, bad, dir.File("missing.avi")});
    EXPECT_EQ(silent.status, 2);
    EXPECT_EQ(silent.out + silent.err, "");

    // A skipped file is still printed under -q, because it was not sealed by this run, while the
    // new seal of plain goes unmentioned. Skipping is no failure, so the status is 0.
    const auto sealQuiet = RunSealcheck({"--seal", "-q", good, plain});
    EXPECT_EQ(sealQuiet.status, 0);
    EXPECT_EQ(sealQuiet.out, "SKIPPED\t" + good + "\n");
}

// Printed raw, the first name would end its own line and start another that reads as a GOOD result
// for other.avi.
TEST_F(SealcheckProgramTest, NamesWithLineFeedsTabsAndBackslashesCannotForgeLines)
{
    const std::string forged = Make("x.avi\nGOOD\tother.avi", 100), slash = Make("a\\b.avi", 100);
    const auto sealed = RunSealcheck({"--seal", forged, slash});
    EXPECT_EQ(sealed.status, 0) << sealed.err;
    // In the output a line feed becomes the two characters \n, a tab \t and a backslash \\, so the
    // doubled backslash tells a real one from an escape. A further backslash at the start of the
    // line marks that its name is escaped.
    const std::string f = D() + "/x.avi\\nGOOD\\tother.avi", s = D() + "/a\\\\b.avi";
    EXPECT_EQ(sealed.out, "\\SEALED\t" + f + "\n\\SEALED\t" + s + "\n");
    const auto checked = RunSealcheck({"--json", forged});
    // JSON has escapes of its own, so the same name appears here without the leading backslash
    // that marks a plain text line.
    EXPECT_NE(checked.out.find("{\"path\":\"" + D() + "/x.avi\\nGOOD\\tother.avi\",\"state\":\"GOOD\""), std::string::npos)
        << checked.out;
    const auto missing = RunSealcheck({dir.File("gone\n.avi")});
    EXPECT_EQ(missing.out, "\\ERROR\t" + D() + "/gone\\n.avi\n");
    // Cutting at the first line feed shows that the name did not break the message in two. Lines
    // on standard error get no leading backslash.
    EXPECT_EQ(missing.err.substr(0, missing.err.find('\n')), "sealcheck: " + D() + "/gone\\n.avi was not found.");
}

TEST_F(SealcheckProgramTest, RecursiveTakesAviFilesAtAnyDepthAndFollowsNoLinks)
{
    const std::string a = Make("top/a.avi", 100), b = Make("top/sub/B.AVI", 100), c = Make("top/sub/deep/c.Avi", 100);
    Make("top/notes.txt", 100);
    const std::string outside = Make("outside/x.avi", 100);
    // One link to a file and one to a folder, both leading out of top. Following either would
    // bring x.avi into the output and, when sealing, change its size.
    fs::create_symlink(outside, dir.File("top/link.avi"));
    fs::create_directory_symlink(dir.File("outside"), dir.File("top/linked"));

    const auto r = RunSealcheck({"-r", dir.File("top")});
    EXPECT_EQ(r.status, 1) << "unsealed files fail a check";
    EXPECT_EQ(r.out, "NONE\t" + a + "\nNONE\t" + b + "\nNONE\t" + c + "\n");
    // The slash at the end of "top/" must not be doubled in the names printed: they are expected
    // to equal the paths of the run before.
    const auto sealed = RunSealcheck({"--seal", "--recursive", dir.File("top/")});
    EXPECT_EQ(sealed.out, "SEALED\t" + a + "\nSEALED\t" + b + "\nSEALED\t" + c + "\n");
    EXPECT_EQ(fs::file_size(outside), 100u);
}

TEST_F(SealcheckProgramTest, FilesFromStandardInputAndAListTakeNamesAsTheyAre)
{
    // `star` is a real file whose name is "*.avi". Taken as a pattern it would match the other two
    // as well, and plain would be sealed.
    const std::string odd = Make("odd\nname.avi", 100), star = Make("*.avi", 100), plain = Make("plain.avi", 100);
    // '\0' is added as a single character; a "\0" string literal would add nothing, since it ends
    // at its first byte. The zero byte as separator lets the name with a line feed stay one entry.
    const std::string list = odd + '\0' + star + '\0';
    const auto r = RunSealcheck({"--seal", "--files-from", "-", "-0"}, list);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\\SEALED\t" + D() + "/odd\\nname.avi\nSEALED\t" + star + "\n");
    EXPECT_EQ(fs::file_size(plain), 100u) << "a * in a listed name is no pattern";
    // What a find over a mistyped folder hands on: nothing was checked, which is no success.
    const auto nothing = RunSealcheck({"--status", "--files-from", "-", "-0"}, "");
    // An empty list counts as an ERROR, so a script that looks only at the status does not take it
    // for success.
    EXPECT_EQ(nothing.status, 2);
    EXPECT_EQ(nothing.out + nothing.err, "");
    const auto quiet = RunSealcheck({"-q", "--files-from", "-"}, "");
    // The result line names the list as it was given, "-", while the message on standard error
    // says "standard input".
    EXPECT_EQ(quiet.out, "ERROR\t-\n");
    EXPECT_EQ(quiet.err, "sealcheck: no file is named in the list on standard input\n"
                         "sealcheck: WARNING: 1 of 1 file is not GOOD: 1 ERROR\n");

    // Line feeds separate the names here, so the name with a line feed in it is left out. `star`
    // was sealed above and is now GOOD.
    const std::string lines = star + "\n" + plain + "\n";
    testing_support::WriteAll(dir.File("list.txt"), std::vector<unsigned char>(lines.begin(), lines.end()));
    const auto fromFile = RunSealcheck({"--files-from=" + dir.File("list.txt")});
    EXPECT_EQ(fromFile.out, "GOOD\t" + star + "\nNONE\t" + plain + "\n");
    // A list that cannot be read differs from an empty one: a single message and no warning line,
    // as there are no results to count.
    const auto noList = RunSealcheck({"--files-from", dir.File("nolist.txt")});
    EXPECT_EQ(noList.status, 2);
    EXPECT_EQ(noList.err, "sealcheck: cannot read the list " + dir.File("nolist.txt") + ": No such file or directory\n");
}

// A bash script with sealcheck as $0 and `args` as $1 on.
testing_support::ProgramResult WithSealcheck(const std::string& script, const std::vector<std::string>& args = {})
{
    testing_support::Command command;
    // The paths are passed as arguments of the script instead of being pasted into its text, so
    // characters special to the shell need no quoting there.
    command.argv = {"bash", "-c", script, SEALCHECK_PATH};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    return testing_support::RunProgram(command);
}

// A list entry is a path, which Linux takes up to 4095 bytes long: a longer one is refused with
// the list named, whichever the separator, and an endless line is not read to its end.
TEST_F(SealcheckProgramTest, AListEntryLongerThanAnyPathRefusesTheList)
{
    // Folders that need not exist: the entry names a missing file, which is one ERROR line.
    const auto entryOf = [&](size_t length) {
        // Builds the path from short folder names. A single name of this length would break the
        // limit on one name, and the test would no longer be about the whole path.
        std::string entry = D() + "/";
        while (entry.size() < length) entry += "folder/";
        // Cuts off what the last round added too much. From a start of 20 bytes, 583 rounds of 7
        // give 4101, cut back to 4095. The start must itself be shorter than `length`.
        entry.resize(length);
        return entry;
    };
    // Both separators run against the same limit, so the length must be counted per entry however
    // entries are split.
    for (const bool nul : {false, true}) {
        SCOPED_TRACE(nul ? "-0" : "lines");
        const char end = nul ? '\0' : '\n';
        std::vector<std::string> args{"--files-from", "-"};
        if (nul) args.push_back("-0");
        // 4095 bytes and the closing zero byte fill the 4096 that Linux allows for a path, so this
        // is the longest entry that may pass.
        const std::string longest = entryOf(4095);
        const auto taken = RunSealcheck(args, Make("a.avi", 100) + end + longest + end);
        EXPECT_EQ(taken.status, 2) << taken.err;
        EXPECT_EQ(taken.out, "NONE\t" + dir.File("a.avi") + "\nERROR\t" + longest + "\n");
        // One byte more refuses the list as a whole: a.avi comes before the long entry and could
        // be checked, yet no result is printed for it.
        const auto refused = RunSealcheck(args, dir.File("a.avi") + end + entryOf(4096) + end);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "sealcheck: cannot read the list on standard input: entry 2 is longer than a path "
                               "can be (4095 bytes)\n");
    }
    // 64 MiB with no line feed through a pipe, and a list named as a file: sealcheck stops early,
    // so the writer before it is cut off.
    const std::string endless =
        WithSealcheck("head -c 67108864 /dev/zero | tr '\\0' a | \"$0\" --files-from - 2>&1; echo \"${PIPESTATUS[*]}\"").out;
    // PIPESTATUS gives the status of each command in the pipe. 141 is 128 + 13, death by SIGPIPE:
    // head and tr were still writing when sealcheck stopped reading and exited with 2.
    EXPECT_EQ(endless, "sealcheck: cannot read the list on standard input: entry 1 is longer than a path can be (4095 "
                       "bytes)\n141 141 2\n");
    const std::string listFile = dir.File("list");
    // 5000 bytes without a separator make one entry beyond the limit. The message must name the
    // list file where the run above said "standard input".
    testing_support::WriteAll(listFile, std::vector<unsigned char>(5000, 'a'));
    const auto named = RunSealcheck({"--files-from", listFile});
    EXPECT_EQ(named.err, "sealcheck: cannot read the list " + listFile + ": entry 1 is longer than a path can be (4095 bytes)\n");
}

// The list may be a pipe, as `--files-from <(find ...)` makes it.
TEST_F(SealcheckProgramTest, AListIsReadFromAPipe)
{
    const std::string a = Make("a.avi", 100), b = Make("b.avi", 100);
    // <(...) gives sealcheck a path that leads to a pipe, which has no size to ask for and can be
    // read only once. printf repeats its format for each argument, so both names get a line.
    const auto r = WithSealcheck("exec \"$0\" --files-from <(printf '%s\\n' \"$1\" \"$2\")", {a, b});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "NONE\t" + a + "\nNONE\t" + b + "\n");
}

// A result that did not reach its reader must not look like success, even where the work on the
// file itself went well.
TEST_F(SealcheckProgramTest, ResultsThatCannotBeWrittenAreAFailure)
{
    const std::string a = Make("a.avi", 100);
    struct Case {
        std::vector<std::string> args;
        Stdout where;
        int status;
        std::string cause;
    };
    // --force keeps the sealing cases independent of one another: without it, the second one would
    // find the file sealed by the first and skip it. The closed pipe must end in a message and a
    // normal exit status; had SIGPIPE killed the program, the status would be -1.
    for (const Case& c : {Case{{a}, Stdout::kDevFull, 2, "No space left on device"},
                          Case{{"--seal", "--force", a}, Stdout::kDevFull, 1, "No space left on device"},
                          Case{{a}, Stdout::kClosedPipe, 2, "Broken pipe"},
                          Case{{"--json", "--seal", "--force", a}, Stdout::kClosedPipe, 1, "Broken pipe"},
                          Case{{"--version"}, Stdout::kDevFull, 2, "No space left on device"}}) {
        const auto r = RunSealcheck(c.args, {}, c.where);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        // The message about standard output is expected alone, with no warning line after it.
        EXPECT_EQ(r.err, "sealcheck: cannot write the results to standard output: " + c.cause + "\n") << c.args[0];
    }
}

TEST_F(SealcheckProgramTest, UsageErrorsAndVersion)
{
    const auto bogus = RunSealcheck({"--bogus", "a.avi"});
    EXPECT_EQ(bogus.status, 2);
    EXPECT_EQ(bogus.out, "");
    // The unknown option is reported before a.avi is looked at; that file does not exist, and no
    // word is said about it.
    EXPECT_EQ(bogus.err, "sealcheck: unknown option '--bogus'\nTry 'sealcheck --help'.\n");
    const auto none = RunSealcheck({});
    EXPECT_EQ(none.err, "sealcheck: no FILE given\nTry 'sealcheck --help'.\n");
    const auto version = RunSealcheck({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // text and leaves the version number after it open.
    EXPECT_EQ(version.out.rfind("sealcheck (Quorin Tamblex) ", 0), 0u) << version.out;
}

TEST_F(SealcheckProgramTest, AFullDiskNamesTheFileAndStopsTheRun)
{
    const std::string mnt = dir.File("mnt");
    fs::create_directory(mnt);
    // Mounting may not be permitted where the tests run, so the test is skipped with the reason
    // given instead of failing.
    if (auto why = testing_support::MountTmpfs(mnt, 8192); !why.empty()) GTEST_SKIP() << why;
    for (const char* name : {"/f0.avi", "/f1.avi"})
        testing_support::WriteAll(mnt + name, testing_support::RiffAviBytes(4096));
    // The two files of 4096 bytes take up the 8192 bytes of the mount, so there is no room for
    // even the first 56-byte seal. The second file is not tried and is reported as ABORTED, not
    // left out.
    const auto r = RunSealcheck({"--seal", mnt + "/f0.avi", mnt + "/f1.avi"});
    // Done before the results are judged, because a folder that is still a mount point cannot be
    // removed.
    testing_support::UnmountTmpfs(mnt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "FAILED\t" + mnt + "/f0.avi\nABORTED\t" + mnt + "/f1.avi\n");
    EXPECT_EQ(r.err, "sealcheck: " + mnt + "/f0.avi: File save fail. The floppy disk may be full. (L2)\n" +
                         "sealcheck: " + mnt + "/f1.avi: not sealed: the run stopped after a seal could not be written\n" +
                         "sealcheck: WARNING: 2 of 2 files are not SEALED: 1 FAILED, 1 ABORTED\n");
}

}  // namespace

// A quoted pattern gives what the shell's expansion of it gives, in the same order.
TEST_F(SealcheckProgramTest, APatternsMatchesComeInTheOrderTheShellListsThem)
{
    // Names on which sorting rules disagree. By byte value, 10.avi comes before 9.avi and capitals
    // before '_' and small letters, while many locales put a and B side by side. The space would
    // split a name that is not quoted.
    for (const char* name : {"b.avi", "Zed.avi", "a.avi", "_x.avi", "10.avi", "9.avi", "B.avi", "x y.avi"})
        Make(name, 100);
    // No shell is involved here, so the * reaches sealcheck as it stands.
    const auto quoted = RunSealcheck({dir.File("*.avi")});
    testing_support::Command shell;
    // "$1" is quoted and the * is not, so bash expands only the pattern, even if the folder's path
    // holds special characters.
    shell.argv = {"bash", "-c", "\"$0\" \"$1\"/*.avi", SEALCHECK_PATH, D()};
    const testing_support::ProgramResult expanded = testing_support::RunProgram(shell);
    EXPECT_EQ(quoted.out, expanded.out);
    // Two empty outputs would also be equal; the count proves that all eight names were listed.
    EXPECT_EQ(std::count(quoted.out.begin(), quoted.out.end(), '\n'), 8);
}

namespace {

// A file without a seal fails a check, as a changed one does, unless the user says unsealed files
// are fine; with --status too.
TEST_F(SealcheckProgramTest, AnUnsealedFileFailsACheckUnlessUnsealedFilesAreFine)
{
    // rec holds just the sealed and the unsealed file, so the -r cases see the same pair as those
    // that name them. bad lies outside it.
    const std::string good = Make("rec/good.avi", 300), none = Make("rec/none.avi", 300), bad = Make("bad.avi", 300);
    ASSERT_EQ(RunSealcheck({"--seal", good, bad}).status, 0);
    auto bytes = testing_support::ReadAll(bad);
    bytes[20] ^= 1;
    testing_support::WriteAll(bad, bytes);
    const std::string warnNone = "sealcheck: WARNING: 1 of 2 files is not GOOD: 1 NONE\n";
    // The rule the cases trace: an unsealed file gives 1, or 0 with --ignore-unsealed. That option
    // hides neither a changed file, still 1, nor a missing one, still 2. It removes the warning
    // but keeps the NONE line, which goes only when -q or --status is added.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{good}, 0, "GOOD\t" + good + "\n", ""},
        {{good, none}, 1, "GOOD\t" + good + "\nNONE\t" + none + "\n", warnNone},
        {{"--status", good, none}, 1, "", ""},
        {{"-r", "--status", dir.File("rec")}, 1, "", ""},
        {{"--ignore-unsealed", good, none}, 0, "GOOD\t" + good + "\nNONE\t" + none + "\n", ""},
        {{"--ignore-unsealed", "--status", "-r", dir.File("rec")}, 0, "", ""},
        {{"--ignore-unsealed", "-q", good, none}, 0, "", ""},
        {{"--ignore-unsealed", "--status", none, bad}, 1, "", ""},
        {{"--ignore-unsealed", "--status", none, dir.File("missing.avi")}, 2, "", ""},
    };
    for (const Case& c : cases) {
        const auto r = RunSealcheck(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
}

// Sealing takes RIFF AVI files only, so a seal never lands in a checksum list or a text that a
// pattern happened to match; --any-file seals them all the same.
TEST_F(SealcheckProgramTest, SealingTakesOnlyRiffAviFilesUnlessAnyFileIsGiven)
{
    const std::string avi = Make("cam.avi", 2000);
    auto wave = testing_support::RiffAviBytes(2000);
    // Bytes 8 to 11 of a RIFF file name the kind of content. Replacing only these leaves a RIFF
    // file of the same size that is no AVI, so the extension alone cannot let it through.
    std::copy_n("WAVE", 4, wave.begin() + 8);
    testing_support::WriteAll(dir.File("sound.avi"), wave);
    const std::string sums = dir.File("sums.sha256");
    testing_support::Command list;
    list.program = "/bin/sh";
    // The folder is entered first, so the list holds the bare name sound.avi; the check further
    // down enters the same folder to find it.
    list.argv = {"sh", "-c", "cd \"$0\" && sha256sum sound.avi > sums.sha256", D()};
    ASSERT_EQ(testing_support::RunProgram(list).exitCode, 0);
    const auto listed = testing_support::ReadAll(sums);
    // One byte short of the 12 that hold "RIFF", the size and the kind. It is expected to be
    // refused for its type, not as too short like the 7-byte file in the problem cases.
    Make("short.avi", 11);

    // The pattern matches all four files in the folder, the checksum list among them. Only the
    // recording may be sealed, and the refusals do not stop the run.
    const auto r = RunSealcheck({"--seal", dir.File("*")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "SEALED\t" + avi + "\nFAILED\t" + dir.File("short.avi") + "\nFAILED\t" + dir.File("sound.avi") +
                         "\nFAILED\t" + sums + "\n");
    for (const std::string& name : {dir.File("short.avi"), dir.File("sound.avi"), sums})
        EXPECT_NE(r.err.find("sealcheck: " + name + " is not a RIFF AVI file: without --any-file only recordings are sealed.\n"),
                  std::string::npos)
            << r.err;
    EXPECT_EQ(testing_support::ReadAll(sums), listed);
    EXPECT_EQ(fs::file_size(dir.File("sound.avi")), 2000u);

    testing_support::Command check;
    check.program = "/bin/sh";
    check.argv = {"sh", "-c", "cd \"$0\" && sha256sum --status -c sums.sha256", D()};
    EXPECT_EQ(testing_support::RunProgram(check).exitCode, 0) << "the checksum list still reads, and what it lists";

    // Comes last because it adds 56 bytes to the list, which the steps above compare and read with
    // sha256sum.
    const auto any = RunSealcheck({"--seal", "--any-file", sums});
    EXPECT_EQ(any.out, "SEALED\t" + sums + "\n");
    EXPECT_EQ(fs::file_size(sums), listed.size() + 56);
}

}  // namespace

namespace {

// The parameter says how the link gets into the shared folder, so each way of naming the file is
// tried against each way of planting it.
class SealcheckSharedFolderTest : public testing::TestWithParam<testing_support::Planter> {};

}  // namespace

// Every way sealcheck takes a name: as named, by a pattern, by -r, from a list.
TEST_P(SealcheckSharedFolderTest, AFolderReplacedByAnotherUsersLinkIsReachedByNoWayIn)
{
    testing_support::SharedStation station;
    const std::string day = station.Private("day.avi");
    testing_support::WriteAll(day, testing_support::PatternBytes(300));
    // Kept to show after each run that the private recording was left as it was.
    const auto before = testing_support::ReadAll(day);
    // Planting a link as another user may not be possible where the tests run; the reason then
    // becomes the skip message.
    if (auto why = station.ReplaceDay1ByLink(GetParam()); !why.empty()) GTEST_SKIP() << why;
    // Spelled inside the shared folder, but the link put in place of day1 leads it to the private
    // recording.
    const std::string through = station.Share("day1/day.avi");
    // The list has no line feed at its end, so the case that uses it also relies on the last entry
    // being taken without one.
    testing_support::WriteAll(station.dir.File("list"), std::vector<unsigned char>(through.begin(), through.end()));

    const struct {
        std::vector<std::string> args;
        std::string input;
        // Only searched for, not compared in full. The case for the whole share leaves it empty,
        // which matches any text, so there the status, the output and the file decide.
        std::string said;  // on standard error
    } ways[] = {
        {{"--seal", through}, "", "Access to " + through + " was denied."},
        {{through}, "", "Access to " + through + " was denied."},
        {{"--seal", station.Share("day1/*.avi")}, "", "cannot read the folder " + station.Share("day1") + ": Permission denied"},
        {{"--seal", "-r", station.Share("day1")}, "", "cannot read the folder " + station.Share("day1") + ": Permission denied"},
        {{"--seal", "-r", station.Share("")}, "", ""},
        {{"--seal", "--files-from", station.dir.File("list")}, "", "Access to " + through + " was denied."},
        {{"--seal", "--files-from", "-", "-0"}, through + std::string(1, '\0'), "Access to " + through + " was denied."},
    };
    for (const auto& way : ways) {
        const auto r = RunSealcheck(way.args, way.input);
        const std::string what = way.args.back();
        EXPECT_NE(r.status, 0) << what;
        // Searched for anywhere in the output, so a seal on any file of the run fails the test,
        // not only one on the recording.
        EXPECT_EQ(r.out.find("SEALED"), std::string::npos) << what << "\n" << r.out;
        EXPECT_NE(r.err.find(way.said), std::string::npos) << what << "\n" << r.err;
        // Compared inside the loop, so a change is reported with the way that caused it.
        EXPECT_EQ(testing_support::ReadAll(day), before) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Planters, SealcheckSharedFolderTest,
                         testing::Values(testing_support::Planter::kChildAsOtherUser,
                                         testing_support::Planter::kLinkGivenToOtherUser));
