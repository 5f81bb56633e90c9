// Texts and lists of texts: 8-bit strings (UTF-8 on this system).
#pragma once

#include <string>
#include <vector>

using CString = std::string;
using CStringArray = std::vector<std::string>;
