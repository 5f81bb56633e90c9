// The launch word: a setting of the installation that the controlling application passes on the
// command line as "/" followed by the word. It is kept in the file share/mesker/launch-word
// beside the program's folder (../share/mesker/launch-word from the program), one word on its
// first line, compared in upper case.
#pragma once

#include <string>

#include "framework/command_line.h"

namespace seal {

// The path of the running program's file (its links resolved).
std::string RunningProgramPath();

// The setting file's path for a program at `programPath`.
std::string LaunchWordFile(const std::string& programPath);

// The word in upper case, or empty when the setting cannot be read (then no word is accepted).
std::string ReadLaunchWord(const std::string& settingFile);

// True when the command line's switches hold "/" followed by the word.
bool HasLaunchWord(const fw::CommandLine& commandLine, const std::string& word);

}  // namespace seal
