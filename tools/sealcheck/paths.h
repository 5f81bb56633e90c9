// Which files sealcheck works on: plain paths as given, patterns matched once each, folders
// walked for .avi files, and lists of paths read from a file or standard input.
#pragma once

#include <climits>
#include <cstddef>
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

// The longest entry of a list: the longest path Linux takes (PATH_MAX counts the closing zero
// byte). A longer one is no path: a list with the other separator, or a file that is no list.
constexpr size_t kLongestListEntry = PATH_MAX - 1;

struct ListReading {
    enum class End { kWhole, kUnreadable, kEntryTooLong };
    End end = End::kWhole;
    size_t entry = 0;  // for kEntryTooLong: which, counted from 1 with the empty ones
};

// The paths of a list, each ended by `separator` (the last one need not be); empty ones are
// left out. Reading stops at an entry longer than kLongestListEntry, without reading its rest.
ListReading ReadPathList(std::istream& in, char separator, std::vector<std::string>& paths);

// Whether a name ends in ".avi" in any letter case.
bool HasAviExtension(const std::string& name);

}  // namespace sealcheck
