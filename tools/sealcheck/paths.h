// Which files sealcheck works on: plain paths as given, patterns matched once each, folders
// walked for .avi files, and lists of paths read from a file or standard input.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace sealcheck {

// A file to check or seal, or a named thing that cannot be one and why.
struct NamedFile {
    std::string path;
    std::string error;  // empty: the file is to be worked on
};

struct ExpandRules {
    bool recursive = false;  // folders: their .avi files at any depth
    bool literal = false;    // * and ? are part of the name (paths from a list)
};

// The files one argument names. A path without * or ? is taken as it is, without listing its
// folder; a pattern is matched once, in any letter case, "." and ".." left out.
std::vector<NamedFile> ExpandArgument(const std::string& arg, const ExpandRules& rules);

// The paths of a list, each ended by `separator` (the last one need not be); empty ones are
// left out. False when the list could not be read to its end.
bool ReadPathList(std::istream& in, char separator, std::vector<std::string>& paths);

// Whether a name ends in ".avi" in any letter case.
bool HasAviExtension(const std::string& name);

}  // namespace sealcheck
