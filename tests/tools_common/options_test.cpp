// The tools' option table, their numbers and their replies to --help, --version and usage errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/option_values.h"
#include "tools/common/options.h"
#include "tools/common/tool_shape.h"

namespace {

enum Id { kRecursive, kQuiet, kJobs, kFilesFrom, kAgent };

// The rows cover an option with both spellings, one with only a short name (nullptr) and one with
// only a long name (0), and each of the three ways to take a value. The last text completes the
// error for a missing value, as in "-j needs a number". Help and version have no row here, yet the
// cases below expect the parser to know them.
constexpr cli::Option kTable[] = {
    {"recursive", 'r', cli::Takes::kNothing, kRecursive},
    {nullptr, 'q', cli::Takes::kNothing, kQuiet},
    {"jobs", 'j', cli::Takes::kValue, kJobs, "a number"},
    {"files-from", 0, cli::Takes::kValue, kFilesFrom, "a FILE"},
    {"agent", 'a', cli::Takes::kOptionalValue, kAgent},
};

// A parse written down: each option as SPELLED or SPELLED=VALUE, then "|" and the operands; or
// "help", "version", or the usage error.
std::string Described(const cli::Parsed<cli::Arguments>& parsed)
{
    if (const auto* answer = std::get_if<cli::Answer>(&parsed)) return *answer == cli::Answer::kHelp ? "help" : "version";
    if (const auto* error = std::get_if<cli::UsageError>(&parsed)) return "error: " + error->text;
    std::string text;
    // An empty value still prints its "=", so "--jobs=" with nothing after it differs from an
    // option given no value. Each option ends with a space and each operand starts with one, which
    // is why an empty operand shows as two spaces after the bar.
    for (const cli::Given& option : std::get<cli::Arguments>(parsed).options)
        text += option.spelled + (option.value ? "=" + *option.value : "") + " ";
    text += "|";
    for (const std::string& operand : std::get<cli::Arguments>(parsed).operands) text += " " + operand;
    return text;
}

struct ParseCase {
    std::vector<std::string> args;
    cli::Operands operands;
    std::string parsed;
};

TEST(ToolOptionsTest, ReadsTheTableAsGetoptLongWould)
{
    using enum cli::Operands;
    // A required value may be attached or be the next argument, whatever that looks like: "-qj"
    // "-1" gives j the value -1, and "--jobs" "--" takes "--" as the value instead of ending the
    // options. An optional value must be attached, so in "--agent" "key" the key is an operand. In
    // a cluster, letters are read until one takes a value: "-rj6" is r, then j with 6. Arguments
    // are judged left to right, so "--bogus" before "--help" is an error while "--help" before
    // "--bogus" is help.
    const ParseCase cases[] = {
        {{}, kAnywhere, "|"},
        {{"a", "-r", "b"}, kAnywhere, "-r | a b"},
        {{"-rq", "--recursive"}, kAnywhere, "-r -q --recursive |"},
        {{"-j4", "-j", "5", "-rj6", "-qj", "-1"}, kAnywhere, "-j=4 -j=5 -r -j=6 -q -j=-1 |"},
        {{"--jobs=7", "--jobs", "--", "--jobs="}, kAnywhere, "--jobs=7 --jobs=-- --jobs= |"},
        {{"--files-from", "-", "-"}, kAnywhere, "--files-from=- | -"},
        {{"--agent", "--agent=key", "-a", "-akey"}, kAnywhere, "--agent --agent=key -a -a=key |"},
        {{"--agent", "key"}, kAnywhere, "--agent | key"},
        {{"-r", "--", "-q", "--jobs"}, kAnywhere, "-r | -q --jobs"},
        {{"", "x"}, kAnywhere, "|  x"},  // an empty operand
        {{"-r", "send", "-q", "-5"}, kEndOptions, "-r | send -q -5"},
        {{"--", "-r"}, kEndOptions, "| -r"},
        // The parse ends at --help or --version, as a GNU tool ends there.
        {{"--help", "--bogus"}, kAnywhere, "help"},
        {{"-rh", "-x"}, kAnywhere, "help"},
        {{"-hx"}, kAnywhere, "help"},
        {{"a", "--version", "--help"}, kAnywhere, "version"},
        {{"a", "--help"}, kEndOptions, "| a --help"},
        {{"--bogus", "--help"}, kAnywhere, "error: unknown option '--bogus'"},
        {{"--bogus=1"}, kAnywhere, "error: unknown option '--bogus'"},
        {{"--rec"}, kAnywhere, "error: unknown option '--rec'"},
        {{"-rx"}, kAnywhere, "error: unknown option '-x'"},
        {{"---"}, kAnywhere, "error: unknown option '---'"},
        {{"--recursive=yes"}, kAnywhere, "error: --recursive takes no value"},
        {{"--help=1"}, kAnywhere, "error: --help takes no value"},
        {{"a", "-j"}, kAnywhere, "error: -j needs a number"},
        {{"--files-from"}, kAnywhere, "error: --files-from needs a FILE"},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(Described(cli::ParseArguments(c.args, kTable, c.operands)), c.parsed)
            << testing::PrintToString(c.args);
}

TEST(ToolOptionsTest, NumbersAreWholeAndInRangeOrNone)
{
    // Both bounds are allowed, so 0 and 32 pass and 33 does not. Leading zeros stay decimal, and
    // signs, spaces or trailing characters reject the whole text. The very long number must come
    // back as no value, not as a wrapped or clamped one.
    const std::pair<const char*, std::optional<long>> whole[] = {
        {"0", 0}, {"32", 32}, {"007", 7}, {"33", std::nullopt}, {"-1", std::nullopt}, {"+1", std::nullopt},
        {"", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"2x", std::nullopt}, {"0x10", std::nullopt},
        {"1.0", std::nullopt}, {"99999999999999999999999", std::nullopt},
    };
    for (const auto& [text, value] : whole) EXPECT_EQ(cli::WholeNumber(text, 0, 32), value) << text;

    // Here the lower bound is excluded and the upper one allowed: 0 fails, 86400 passes. A decimal
    // point needs digits on both sides. The accepted values are exactly representable in binary,
    // so comparing doubles for equality works.
    const std::pair<const char*, std::optional<double>> decimal[] = {
        {"5", 5.0}, {"0.5", 0.5}, {"12.25", 12.25}, {"86400", 86400.0}, {"86400.5", std::nullopt},
        {"0", std::nullopt}, {"0.0", std::nullopt}, {".5", std::nullopt}, {"5.", std::nullopt}, {"1e3", std::nullopt},
        {"-1", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"1.2.3", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, value] : decimal) EXPECT_EQ(cli::DecimalNumber(text, 0, 86400), value) << text;
}

std::string Help()
{
    return "Usage: tool FILE\n";
}

// The 2 is the status the tests below expect for a usage error and for output that cannot be
// written; help and version give 0.
constexpr cli::Tool kTool{"tool", Help, 2};

// What Answered printed on each stream, and its exit status.
struct Printed {
    std::string out, err;
    int status = -1;
};

std::string ReadBack(std::FILE* file)
{
    // After writing, the position is at the end of the file, and C streams need a repositioning
    // call between writing and reading.
    std::rewind(file);
    std::string text;
    // An int keeps EOF distinct from every byte value.
    for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
    return text;
}

// Runs Answered against temporary files in place of the standard streams. With outPath the output
// file is opened for writing only, so it is not read back and Printed::out stays empty.
Printed Answer(const cli::Parsed<int>& parsed, const char* outPath = nullptr)
{
    std::FILE* out = outPath ? std::fopen(outPath, "w") : std::tmpfile();
    std::FILE* err = std::tmpfile();
    Printed printed;
    printed.status = cli::Answered(kTool, parsed, out, err);
    if (!outPath) printed.out = ReadBack(out);
    printed.err = ReadBack(err);
    std::fclose(out);
    std::fclose(err);
    return printed;
}

TEST(ToolShapeTest, HelpVersionAndUsageErrorsAreAnsweredAlike)
{
    const Printed help = Answer(cli::Answer::kHelp);
    EXPECT_EQ(help.out, "Usage: tool FILE\n");
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.status, 0);
    const Printed version = Answer(cli::Answer::kVersion);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the version text after it open.
    EXPECT_EQ(version.out.rfind("tool (Quorin Tamblex) ", 0), 0u) << version.out;
    EXPECT_EQ(version.status, 0);
    const Printed error = Answer(cli::UsageError{"no FILE given"});
    EXPECT_EQ(error.out, "");
    EXPECT_EQ(error.err, "tool: no FILE given\nTry 'tool --help'.\n");
    EXPECT_EQ(error.status, 2);
}

TEST(ToolShapeTest, AHelpThatCannotBeWrittenIsAFailure)
{
    // On Linux every write to /dev/full fails with "no space left". So short a text normally waits
    // in the stream's buffer, so the error appears only at a flush; Answered has to notice it
    // before returning for this message and status to come out.
    const Printed help = Answer(cli::Answer::kHelp, "/dev/full");
    EXPECT_EQ(help.err, "tool: cannot write the results to standard output: No space left on device\n");
    EXPECT_EQ(help.status, 2);
}

}  // namespace
