// Numbers given as option values, checked whole: "4x", "", " 4", "+4" and numbers out of range
// are no numbers, so a tool can name the option in a usage error instead of guessing.
#pragma once

#include <optional>
#include <string_view>

namespace cli {

// Decimal digits only, from `least` to `most`.
std::optional<long> WholeNumber(std::string_view text, long least, long most);

// A decimal number such as 5, 0.5 or 12.25 (no sign, exponent or hex), greater than `above` and
// at most `most`.
std::optional<double> DecimalNumber(std::string_view text, double above, double most);

}  // namespace cli
