/*
 * Splits the program's arguments into switches and paths and keeps the result for the whole
 * process. The entry point has to set the command line before anything queries it; until then it
 * is empty. The program's name comes from the stored path or, when that is empty, from the proc
 * file system.
 */
#include "framework/command_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace fw {
namespace {

CommandLine g_commandLine;
std::string g_programPath;

std::string SelfPath()
{
    char buf[4096];
    std::ifstream cmd("/proc/self/cmdline", std::ios::binary);
    // The arguments there are separated by zero bytes, so this reads the first one, the program.
    // One that overfills the buffer fails the read and gives an empty path.
    if (cmd.getline(buf, sizeof buf, '\0')) return buf;
    return {};
}

}  // namespace

std::string ToUpper(std::string_view text)
{
    std::string out(text);
    // Taken as unsigned char because toupper is undefined for negative values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

CommandLine::CommandLine(std::vector<std::string> args) : m_args(std::move(args))
{
    for (const std::string& arg : m_args) {
        if (IsSwitchArgument(arg)) {
            if (!m_switchText.empty()) m_switchText += ' ';
            m_switchText += ToUpper(arg);
        } else {
            m_paths.push_back(arg);
        }
    }
}

bool CommandLine::IsSwitchArgument(const std::string& arg)
{
    if (arg.empty()) return false;
    if (arg[0] == '-') return true;
    if (arg[0] != '/') return false;
    // "/tmp/x" gives "tmp": the second slash is at 4, so 3 characters are taken. Without a second
    // slash the count is huge and the rest of the argument is taken.
    const std::string first = arg.substr(1, arg.find('/', 1) - 1);
    if (first.empty()) return false;  // "/" or "//..." name the root itself
    struct stat st;
    // lstat does not follow links, so a dangling link in the root folder still makes the argument
    // a path.
    return lstat(("/" + first).c_str(), &st) != 0;
}

bool CommandLine::HasSwitch(std::string_view switchText) const
{
    return m_switchText.find(ToUpper(switchText)) != std::string::npos;
}

std::string CommandLine::Text() const
{
    std::string text;
    for (const std::string& arg : m_args) {
        if (!text.empty()) text += ' ';
        text += arg;
    }
    return text;
}

void SetProcessCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    SetProcessCommandLine(argc > 0 ? argv[0] : "", std::move(args));
}

void SetProcessCommandLine(const std::string& programPath, std::vector<std::string> args)
{
    g_programPath = programPath;
    g_commandLine = CommandLine(std::move(args));
}

const CommandLine& ProcessCommandLine()
{
    return g_commandLine;
}

std::string ProgramName()
{
    std::string path = g_programPath.empty() ? SelfPath() : g_programPath;
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    // Only the last extension goes, "a.b.c" becoming "a.b"; a leading dot is kept, so ".tool" does
    // not become empty.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace fw
