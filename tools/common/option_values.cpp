/*
 * Turns option text into bounded numbers in two steps: a character filter settles which spellings
 * count, then from_chars converts and the limits are applied.
 */
#include "tools/common/option_values.h"

#include <charconv>
#include <cmath>

namespace cli {
namespace {

bool OnlyDigitsAndPoint(std::string_view text, bool pointAllowed)
{
    // A point needs a digit on both sides, so ".5" and "5." fail; empty text must be refused
    // before front() and back() read it.
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    bool point = false;
    for (const char c : text) {
        if (c == '.' && pointAllowed && !point) point = true;
        else if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::optional<long> WholeNumber(std::string_view text, long least, long most)
{
    if (!OnlyDigitsAndPoint(text, false)) return std::nullopt;
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits too many for a long come back as an error, not as a wrapped value.
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) return std::nullopt;
    return value;
}

std::optional<double> DecimalNumber(std::string_view text, double above, double most)
{
    if (!OnlyDigitsAndPoint(text, true)) return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // `above` itself is refused: with `above` 0, "0.0" fails.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= above ||
        value > most)
        return std::nullopt;
    return value;
}

}  // namespace cli
