// sealcheck's pieces that depend only on data: names in lines, JSON texts, times, options, lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <variant>

#include "tools/sealcheck/format.h"
#include "tools/sealcheck/options.h"
#include "tools/sealcheck/paths.h"

namespace {

// Runs sealcheck's data-only functions on tables of input and expected result, without starting
// the program or touching a file. Each table is a struct of one case, a parameterized fixture, one
// test body and a list of instances; checks that need several values from one result are plain
// tests beside them. The option tests look at the parser's result, which holds either options, an
// answer such as help, or a usage error with its text. The list tests feed ReadPathList from
// string streams.
struct LineCase {
    std::string path, line;
};

class TabLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TabLineTest, EscapesAsGnuChecksumTools)
{
    EXPECT_EQ(sealcheck::TabLine("GOOD", GetParam().path), GetParam().line);
}

// A path holding a newline, tab, carriage return or backslash gets those characters escaped and a
// backslash put before the state word, so a reader knows to undo the escapes. The last case is a
// backslash followed by the letter n: its backslash is doubled, which keeps it distinct from a
// real newline, written as one backslash and n.
INSTANTIATE_TEST_SUITE_P(Names, TabLineTest,
                         ::testing::Values(LineCase{"/r/a.avi", "GOOD\t/r/a.avi\n"},
                                           LineCase{"a b.avi", "GOOD\ta b.avi\n"},
                                           LineCase{"a\nGOOD\tb.avi", "\\GOOD\ta\\nGOOD\\tb.avi\n"},
                                           LineCase{"c:\\x.avi", "\\GOOD\tc:\\\\x.avi\n"},
                                           LineCase{"r\r.avi", "\\GOOD\tr\\r.avi\n"},
                                           LineCase{"\\n", "\\GOOD\t\\\\n\n"}));

struct JsonCase {
    std::string text, literal;
};

class JsonStringTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, IsAValidJsonLiteral)
{
    EXPECT_EQ(sealcheck::JsonString(GetParam().text), GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonStringTest,
                         ::testing::Values(JsonCase{"a.avi", "\"a.avi\""},
                                           JsonCase{"say \"x\"\\", "\"say \\\"x\\\"\\\\\""},
                                           JsonCase{"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
                                           JsonCase{std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
                                           JsonCase{"caf\xc3\xa9 \xe6\x97\xa5.avi", "\"caf\xc3\xa9 \xe6\x97\xa5.avi\""},
                                           JsonCase{"bad\xff\xc3.avi", "\"bad\\ufffd\\ufffd.avi\""},
                                           JsonCase{"over\xc0\xaf", "\"over\\ufffd\\ufffd\""},
                                           JsonCase{"sur\xed\xa0\x80", "\"sur\\ufffd\\ufffd\\ufffd\""}));

TEST(SealcheckFormatTest, TimesAndCrcs)
{
    EXPECT_EQ(sealcheck::IsoUtc(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(sealcheck::IsoUtc(1797586200), "2026-12-18T09:30:00Z");
    // The largest 32-bit value must come out in 2106; read as a signed number it would fall before
    // 1970.
    EXPECT_EQ(sealcheck::IsoUtc(0xFFFFFFFF), "2106-02-07T06:28:15Z");
    EXPECT_EQ(sealcheck::Hex8(0x1A2B), "00001a2b");
    EXPECT_EQ(sealcheck::Hex8(0xDEADBEEF), "deadbeef");
    sealcheck::JsonObject o;
    // Add returns the object so calls can be chained, and the members appear in the order they
    // were added.
    o.Add("path", "a\"b").Add("state", "GOOD");
    EXPECT_EQ(o.Line(), "{\"path\":\"a\\\"b\",\"state\":\"GOOD\"}\n");
}

// One text serves every bad job count, whether spelled -j or --jobs: missing, empty, not a number,
// negative or too large (1025 is refused).
const std::string kJobs = "-j needs how many files to work on at once (0: one per processor)";

struct UsageCase {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
};

class SealcheckOptionsTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(SealcheckOptionsTest, AcceptsOrNamesTheMistake)
{
    const auto parsed = sealcheck::ParseSealcheckOptions(GetParam().args);
    if (GetParam().error.empty()) {
        // Help and version requests pass here too, since they give an answer and not a usage
        // error.
        EXPECT_FALSE(std::holds_alternative<sealcheck::UsageError>(parsed));
    } else {
        // Stops the test before std::get, which would throw if the result held something else.
        ASSERT_TRUE(std::holds_alternative<sealcheck::UsageError>(parsed));
        EXPECT_EQ(std::get<sealcheck::UsageError>(parsed).text, GetParam().error);
    }
}

// Short options may share one dash, and an error names just the wrong letter: -rx reports -x. A
// value may follow its letter directly, as in -rj0, or come as the next argument. After --
// everything is a file, so "--seal" there satisfies the need for a FILE. An empty value after =
// counts as missing.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SealcheckOptionsTest,
    ::testing::Values(UsageCase{{"a.avi"}, ""}, UsageCase{{"--seal", "--force", "-rq", "a"}, ""},
                      UsageCase{{"--files-from", "-", "-0"}, ""}, UsageCase{{"--files-from=list.txt"}, ""},
                      UsageCase{{"--", "--seal"}, ""}, UsageCase{{"--help"}, ""}, UsageCase{{"--version"}, ""},
                      UsageCase{{"-"}, ""}, UsageCase{{}, "no FILE given"}, UsageCase{{"--seal"}, "no FILE given"},
                      UsageCase{{"--force", "a"}, "--force works only with --seal"},
                      UsageCase{{"-0", "a"}, "-0 works only with --files-from"},
                      UsageCase{{"--any-file", "a"}, "--any-file works only with --seal"},
                      UsageCase{{"--seal", "--ignore-unsealed", "a"}, "--ignore-unsealed works only when checking"},
                      UsageCase{{"--seal", "--any-file", "--force", "a"}, ""}, UsageCase{{"--ignore-unsealed", "a"}, ""},
                      UsageCase{{"--files-from"}, "--files-from needs a FILE"},
                      UsageCase{{"--files-from="}, "--files-from needs a FILE"},
                      UsageCase{{"--files-from", "x", "--files-from", "y"}, "--files-from given twice"},
                      UsageCase{{"--bogus", "a"}, "unknown option '--bogus'"},
                      UsageCase{{"-rx", "a"}, "unknown option '-x'"}, UsageCase{{"-j", "4", "a"}, ""},
                      UsageCase{{"-rj0", "a"}, ""}, UsageCase{{"--jobs=16", "a"}, ""}, UsageCase{{"--jobs", "2", "a"}, ""},
                      UsageCase{{"a", "-j"}, kJobs}, UsageCase{{"-jx", "a"}, kJobs}, UsageCase{{"--jobs=", "a"}, kJobs},
                      UsageCase{{"-j", "-1", "a"}, kJobs}, UsageCase{{"--jobs=1025", "a"}, kJobs},
                      UsageCase{{"--seal=yes", "a"}, "--seal takes no value"},
                      UsageCase{{"--seal", "--sign-key=", "a"}, "--sign-key needs a FILE"},
                      UsageCase{{"--seal", "--sign-agent=", "a"}, "--sign-agent= needs a fingerprint or a comment"},
                      UsageCase{{"--allowed-signers", "x", "--allowed-signers=y", "a"}, "--allowed-signers given twice"}));

TEST(SealcheckOptionsTest, ReadsWhatItWasGiven)
{
    // Three letters in one argument set three options, and the -- lets a file name begin with a
    // dash.
    const auto parsed = sealcheck::ParseSealcheckOptions({"--seal", "-r0q", "--json", "--files-from", "-", "--", "-x.avi"});
    const auto& o = std::get<sealcheck::SealcheckOptions>(parsed);
    EXPECT_TRUE(o.seal && o.recursive && o.nulSeparated && o.json && o.hasFileList);
    EXPECT_EQ(o.form, sealcheck::OutputForm::kQuiet);
    EXPECT_EQ(o.fileList, "-");
    EXPECT_EQ(o.files, std::vector<std::string>{"-x.avi"});
    // With both forms given, --status wins over the -q before it.
    EXPECT_EQ(std::get<sealcheck::SealcheckOptions>(sealcheck::ParseSealcheckOptions({"-q", "--status", "a"})).form,
              sealcheck::OutputForm::kStatus);
    EXPECT_EQ(o.jobs, 1u) << "one file at a time unless asked";
    // The j ends its group, so its value is the next argument, and "12" must not land among the
    // files.
    const auto jobs = sealcheck::ParseSealcheckOptions({"-qj", "12", "a"});
    EXPECT_EQ(std::get<sealcheck::SealcheckOptions>(jobs).jobs, 12u);
    EXPECT_EQ(std::get<sealcheck::SealcheckOptions>(jobs).files, std::vector<std::string>{"a"});
    const auto agent = std::get<sealcheck::SealcheckOptions>(
        sealcheck::ParseSealcheckOptions({"--seal", "--sign-agent=SHA256:abc", "--jobs", "0", "a"}));
    EXPECT_TRUE(agent.signAgent);
    EXPECT_EQ(agent.signAgentKey, "SHA256:abc");
    // Zero is kept as given; the parser does not replace it with a processor count.
    EXPECT_EQ(agent.jobs, 0u);
    // The unknown option after -h is not reported: the request for help takes precedence.
    EXPECT_EQ(std::get<cli::Answer>(sealcheck::ParseSealcheckOptions({"a", "-h", "--bogus"})), cli::Answer::kHelp);
    EXPECT_EQ(std::get<cli::Answer>(sealcheck::ParseSealcheckOptions({"--version"})), cli::Answer::kVersion);
}

struct ListCase {
    std::string text;
    char separator;
    std::vector<std::string> paths;
};

class PathListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(PathListTest, SplitsAndLeavesOutEmptyEntries)
{
    std::istringstream in(GetParam().text);
    std::vector<std::string> paths;
    // Even an empty text counts as read whole, with no paths.
    EXPECT_EQ(sealcheck::ReadPathList(in, GetParam().separator, paths).end, sealcheck::ListReading::End::kWhole);
    EXPECT_EQ(paths, GetParam().paths);
}

// An entry may be as long as the longest path, ended by its separator or by the list's end; one
// byte more stops the reading at that entry, counted with the empty ones.
TEST(PathListBoundTest, AnEntryLongerThanAnyPathStopsTheReading)
{
    using End = sealcheck::ListReading::End;
    // The pair lies on either side of the limit: exactly the longest entry allowed, and one byte
    // more.
    const std::string longest(sealcheck::kLongestListEntry, 'p'), longer = longest + "p";
    struct Case {
        std::string text;
        End end;
        // Counts from 1 and is 0 when the list was read whole. In the last case "a" is 1, the
        // empty entry 2 and the long one 3; only "a" has been stored by then, and "b" is never
        // reached.
        size_t entry;
        size_t paths;
    };
    for (const Case& c : {Case{longest + "\nb", End::kWhole, 0, 2}, Case{"a\n" + longest, End::kWhole, 0, 2},
                          Case{longer, End::kEntryTooLong, 1, 0}, Case{"a\n\n" + longer + "\nb\n", End::kEntryTooLong, 3, 1}}) {
        // Shows the size instead of the text, which would flood a failure message.
        SCOPED_TRACE(c.text.size());
        std::istringstream in(c.text);
        std::vector<std::string> paths;
        const sealcheck::ListReading read = sealcheck::ReadPathList(in, '\n', paths);
        EXPECT_EQ(read.end, c.end);
        EXPECT_EQ(read.entry, c.entry);
        EXPECT_EQ(paths.size(), c.paths);
        if (c.end == End::kWhole) {
            // The longest entry must arrive complete, not cut short.
            EXPECT_NE(std::find(paths.begin(), paths.end(), longest), paths.end());
        }
    }
}

// The explicit lengths, 10 and 4, keep the NUL bytes, as a string built from a bare literal would
// end at the first one. With NUL as separator a newline is part of the name, and "*.avi" stays as
// written. A last entry without a separator still counts.
INSTANTIATE_TEST_SUITE_P(
    Lists, PathListTest,
    ::testing::Values(ListCase{"a.avi\nb c.avi\n", '\n', {"a.avi", "b c.avi"}}, ListCase{"a\n\nb", '\n', {"a", "b"}},
                      ListCase{"", '\n', {}}, ListCase{std::string("a\nb\0*.avi\0", 10), '\0', {"a\nb", "*.avi"}},
                      ListCase{std::string("x\0\0y", 4), '\0', {"x", "y"}}));

TEST(SealcheckPathsTest, AviInAnyLetterCase)
{
    for (const char* name : {"a.avi", "B.AVI", "c.Avi", ".avi"}) EXPECT_TRUE(sealcheck::HasAviExtension(name)) << name;
    // Only a final ".avi" counts: "aavi" lacks the dot, and in "a.avi.bak" another extension
    // follows.
    for (const char* name : {"avi", "a.avi.bak", "a.av", "aavi", "a.avx"}) EXPECT_FALSE(sealcheck::HasAviExtension(name)) << name;
}

}  // namespace
