// The platform's wildcard rules for one name: "*" any run of characters, "?" one character,
// letter case ignored. As on the platform, "*" before a dot stops at the name's last dot, a dot
// before "*" or "?" or at the end may also match the name's end (so "*.*" and "x*.*" match names
// without a dot), and "?" matches nothing at a dot or the name's end ("x?.avi" matches "x.avi").
// A UTF-8 sequence counts as one character.
#pragma once

#include <string>

namespace fw {

bool WildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace fw
