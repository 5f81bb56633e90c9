/*
 * Finds the installation's launch word and looks for it among the command line's switches. The
 * running program's path leads to the setting file, and that file's first line gives the word.
 */
#include "seal/launch_word.h"

#include <unistd.h>

#include <fstream>

namespace seal {

std::string RunningProgramPath()
{
    char path[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

std::string LaunchWordFile(const std::string& programPath)
{
    const auto slash = programPath.find_last_of('/');
    // A path without a slash, even an empty one, resolves against the current directory.
    const std::string folder = slash == std::string::npos ? "." : programPath.substr(0, slash);
    return folder + "/../share/mesker/launch-word";
}

std::string ReadLaunchWord(const std::string& settingFile)
{
    std::ifstream in(settingFile);
    std::string line;
    if (!std::getline(in, line)) return {};
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return fw::ToUpper(line.substr(first, last - first + 1));
}

bool HasLaunchWord(const fw::CommandLine& commandLine, const std::string& word)
{
    return !word.empty() && commandLine.HasSwitch("/" + word);
}

}  // namespace seal
