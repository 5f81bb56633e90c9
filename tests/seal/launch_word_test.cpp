/*
 * Checks that the launch word is trimmed and upper-cased when read from its file, and that the
 * search ignores letter case and skips arguments that are paths.
 */
#include <gtest/gtest.h>

#include "seal/launch_word.h"
#include "tests/support/temp_dir.h"

using seal::HasLaunchWord;

TEST(LaunchWordTest, ReadFromTheSettingFileInUpperCase)
{
    testing_support::TempDir dir;
    const std::string file = dir.File("launch-word");
    const auto write = [&](const std::string& text) {
        testing_support::WriteAll(file, std::vector<unsigned char>(text.begin(), text.end()));
    };
    write("  morva \n");
    EXPECT_EQ(seal::ReadLaunchWord(file), "MORVA");
    write("\n");
    EXPECT_EQ(seal::ReadLaunchWord(file), "");
    EXPECT_EQ(seal::ReadLaunchWord(dir.File("missing")), "");
    // The path climbs from the program's own folder and keeps the ".." unresolved.
    EXPECT_EQ(seal::LaunchWordFile("/usr/bin/Mesker"), "/usr/bin/../share/mesker/launch-word");
}

TEST(LaunchWordTest, FoundInSwitchArgumentsOnly)
{
    // Both "/ARUN/MORVA" and "/tmp/MORVA/a.avi" hold "/MORVA", but the second is a path.
    struct Case {
        std::vector<std::string> args;
        bool found;
    } cases[] = {
        {{"/MORVA"}, true},
        {{"/morva"}, true},
        {{"/MORVAX", "/tmp/a.avi"}, true},
        {{"/ARUN/MORVA"}, true},
        {{"/tmp/MORVA/a.avi"}, false},
        {{"MORVA"}, false},
        {{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasLaunchWord(fw::CommandLine(c.args), "MORVA"), c.found) << ::testing::PrintToString(c.args);
    EXPECT_FALSE(HasLaunchWord(fw::CommandLine({"/"}), ""));
}
