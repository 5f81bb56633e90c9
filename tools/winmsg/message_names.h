// Message numbers and parameters as a user types them on the winmsg command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win32/types.h"

namespace winmsg {

// A number (decimal or 0x hex) or a name such as WM_CLOSE or WM_CAM_OPEN, optionally followed by
// +N (WM_USER+177). Nullopt for anything else.
std::optional<UINT> ParseMessage(const std::string& text);

// A 32-bit parameter: -2147483648 to 4294967295, decimal or 0x hex; returned as its bit pattern.
std::optional<uint32_t> ParseParameter(const std::string& text);

// The names ParseMessage knows with their numbers, for the help text (lines of at most 76 characters).
std::string KnownMessageNames();

}  // namespace winmsg
