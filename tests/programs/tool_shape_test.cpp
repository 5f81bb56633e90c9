// Every command-line tool answers --help, --version and a usage error alike, and camfeed checks
// its numbers before it looks for a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program.h"

namespace {

using testing_support::Command;
using testing_support::ProgramResult;
using testing_support::StandardOutput;

// The name is what the tool must call itself in its messages, and also the suffix of its test's
// name, so it can hold only letters, digits and underscores.
struct Tool {
    const char* name;
    const char* binary;
};

constexpr Tool kTools[] = {
    {"sealcheck", SEALCHECK_BINARY},
    {"winmsg", WINMSG_BINARY},
    {"camfeed", CAMFEED_BINARY},
    {"camcaptions", CAMCAPTIONS_BINARY},
    {"camexport", CAMEXPORT_BINARY},
};

// Runs the tool to its end, for at most 60 seconds. The binary is passed both as the program and
// as argv[0], so args holds only what a user would type after the name.
ProgramResult RunTool(const char* binary, const std::vector<std::string>& args,
                      StandardOutput output = StandardOutput::kCaptured)
{
    Command command;
    command.program = binary;
    command.argv = {binary};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.output = output;
    return testing_support::RunProgram(command, std::chrono::seconds(60));
}

class ToolCommandLineTest : public testing::TestWithParam<Tool> {};

TEST_P(ToolCommandLineTest, AnswersHelpVersionAndUsageErrorsAlike)
{
    const std::string name = GetParam().name;
    for (const char* help : {"--help", "-h"}) {
        const ProgramResult r = RunTool(GetParam().binary, {help});
        EXPECT_EQ(r.exitCode, 0) << help;
        // rfind with position 0 can match at the very start only: it gives 0 when the text begins
        // with the usage line and npos otherwise.
        EXPECT_EQ(r.out.rfind("Usage: " + name + " ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--version"), std::string::npos) << "the help names --version";
        EXPECT_EQ(r.err, "");
    }
    const ProgramResult version = RunTool(GetParam().binary, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, name + " (Quorin Tamblex) 1.0\n");

    // Each case pairs the arguments with the reason expected between the tool's name and the hint.
    // "-%" must come back unchanged, which would fail if the option's text were used as a printf
    // format. "--version=2" is a known option with a value it does not take, so it gets its own
    // reason and not "unknown option".
    for (const auto& [args, why] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--bogus"}, "unknown option '--bogus'"},
             {{"-%"}, "unknown option '-%'"},
             {{"--version=2"}, "--version takes no value"}}) {
        const ProgramResult r = RunTool(GetParam().binary, args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, name + ": " + why + "\nTry '" + name + " --help'.\n");
    }

    // The same --help that ended with 0 above must end with 2 when its text cannot be written: a
    // tool that ignored the failed write would still report success.
    const ProgramResult full = RunTool(GetParam().binary, {"--help"}, StandardOutput::kFull);
    EXPECT_EQ(full.exitCode, 2);
    EXPECT_EQ(full.err, name + ": cannot write the results to standard output: No space left on device\n");
}

// The tool's name replaces gtest's running number, giving for example
// Tools/ToolCommandLineTest.AnswersHelpVersionAndUsageErrorsAlike/camfeed.
INSTANTIATE_TEST_SUITE_P(Tools, ToolCommandLineTest, testing::ValuesIn(kTools),
                         [](const auto& test) { return std::string(test.param.name); });

// A number that is not one, or out of range, is named; nothing is started.
TEST(CamfeedOptionsTest, NumbersAreCheckedWhole)
{
    // The values sit just outside the ranges or are only partly numbers: "2x" starts with a valid
    // 2, and 0 and 33 are the neighbours of 1 and 32. "1e9" is a well-formed number but above
    // 86400, while "nan" compares false with both limits, so a check that only looks for too small
    // or too large would let it through. The message quotes the value as it was typed, even when
    // empty.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--cameras", "2x"}, "--cameras \"2x\" is not a number of cameras from 1 to 32"},
        {{"--cameras", "0"}, "--cameras \"0\" is not a number of cameras from 1 to 32"},
        {{"--cameras=33"}, "--cameras \"33\" is not a number of cameras from 1 to 32"},
        {{"--cameras", ""}, "--cameras \"\" is not a number of cameras from 1 to 32"},
        {{"--fps", "10.5"}, "--fps \"10.5\" is not a number of frames per second from 1 to 1000"},
        {{"--fps", "-3"}, "--fps \"-3\" is not a number of frames per second from 1 to 1000"},
        {{"--seconds", "0"}, "--seconds \"0\" is not a number of seconds above 0 and at most 86400"},
        {{"--seconds", "1e9"}, "--seconds \"1e9\" is not a number of seconds above 0 and at most 86400"},
        {{"--seconds", "nan"}, "--seconds \"nan\" is not a number of seconds above 0 and at most 86400"},
        {{"--window", ""}, "--window needs a caption"},
    };
    for (const auto& [options, why] : cases) {
        std::vector<std::string> args = options;
        // Both folder arguments are supplied, so the option's value is the one thing left to
        // complain about.
        args.insert(args.end(), {"station", "recordings"});
        const ProgramResult r = RunTool(CAMFEED_BINARY, args);
        EXPECT_EQ(r.exitCode, 2) << options[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "camfeed: " + why + "\nTry 'camfeed --help'.\n");
    }
    // Here the arguments themselves are incomplete: one folder instead of two, an option at the
    // end with no value after it, and an empty folder name, which counts as given but is refused.
    for (const auto& [args, why] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"station"}, "give Camrelay's folder and the folder for the recordings: EXCHANGE_DIR OUTPUT_DIR"},
             {{"--cameras"}, "--cameras needs a number of cameras"},
             {{"", "recordings"}, "a folder name is empty"}}) {
        const ProgramResult r = RunTool(CAMFEED_BINARY, args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "camfeed: " + why + "\nTry 'camfeed --help'.\n");
    }
}

}  // namespace
