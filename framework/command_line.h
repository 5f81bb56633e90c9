// The running program's command line, and the rule that tells switches from paths.
//
// Absolute paths begin with "/" here, so an argument counts as a switch argument only when it
// begins with "-", or begins with "/" and its first component names no entry of the root folder.
// Switches are found by upper-casing the switch arguments and searching them as plain substrings,
// so "/do", "/DOX" and "/ARUN/DO" all hold "/DO", and nothing inside a path ever counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw {

class CommandLine {
public:
    CommandLine() = default;
    explicit CommandLine(std::vector<std::string> args);  // the arguments after the program

    static bool IsSwitchArgument(const std::string& arg);

    // True when the upper-cased switch arguments contain `switchText` (itself compared upper-cased).
    bool HasSwitch(std::string_view switchText) const;

    const std::vector<std::string>& Arguments() const { return m_args; }
    const std::vector<std::string>& Paths() const { return m_paths; }
    // The switch arguments, upper-cased and joined with blanks.
    const std::string& SwitchText() const { return m_switchText; }
    // All arguments joined with blanks, as typed.
    std::string Text() const;

private:
    std::vector<std::string> m_args;
    std::vector<std::string> m_paths;
    std::string m_switchText;
};

// The process's own command line: set once by the program's entry point.
void SetProcessCommandLine(int argc, const char* const* argv);
void SetProcessCommandLine(const std::string& programPath, std::vector<std::string> args);
const CommandLine& ProcessCommandLine();

// The program's file name without folder and extension.
std::string ProgramName();

std::string ToUpper(std::string_view text);

}  // namespace fw
