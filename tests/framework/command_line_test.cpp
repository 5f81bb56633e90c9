/*
 * Checks how arguments are divided into switches and paths, how switches are found and joined
 * whatever their case, and how the program's name is taken from its path.
 */
#include <gtest/gtest.h>

#include "framework/command_line.h"

using fw::CommandLine;

TEST(CommandLineTest, SwitchArgumentsAndPaths)
{
    // A leading slash alone does not decide: "/DOX" and "/ARUN/DO" are switches, while "/tmp" and
    // "/tmp/DO/a.avi" are not.
    struct Case {
        const char* arg;
        bool isSwitch;
    } cases[] = {
        {"/DO", true},         {"/do", true},       {"/DOX", true},          {"/ARUN/DO", true},
        {"-x", true},          {"--force", true},   {"/tmp", false},         {"/tmp/DO/a.avi", false},
        {"/home/u/Downloads/*.avi", false},         {"relative/DO", false},  {"a.avi", false},
        {"/", false},          {"", false},         {"/usr/x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandLine::IsSwitchArgument(c.arg), c.isSwitch) << c.arg;
}

TEST(CommandLineTest, SwitchesAreSubstringsOfSwitchArgumentsOnly)
{
    const CommandLine cl({"/morva", "/tmp/Downloads/adel/*.avi", "/ARUN/ADEL", "rel/DOCS"});
    EXPECT_TRUE(cl.HasSwitch("/MORVA"));
    EXPECT_TRUE(cl.HasSwitch("/morva"));
    EXPECT_TRUE(cl.HasSwitch("/ARUN"));
    EXPECT_TRUE(cl.HasSwitch("/ADEL"));
    // The letters occur in "/tmp/Downloads" and "rel/DOCS", but neither argument is a switch.
    EXPECT_FALSE(cl.HasSwitch("/DO"));  // only inside paths
    EXPECT_EQ(cl.Paths(), (std::vector<std::string>{"/tmp/Downloads/adel/*.avi", "rel/DOCS"}));
    EXPECT_EQ(cl.SwitchText(), "/MORVA /ARUN/ADEL");
}

TEST(CommandLineTest, ProgramNameDropsFolderAndExtension)
{
    fw::SetProcessCommandLine("/opt/x/Mesker.exe", {"/DO"});
    EXPECT_EQ(fw::ProgramName(), "Mesker");
    EXPECT_TRUE(fw::ProcessCommandLine().HasSwitch("/DO"));
    // The command line belongs to the whole process, so it is emptied again for the tests that
    // follow.
    fw::SetProcessCommandLine("", {});
}
