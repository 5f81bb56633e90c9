// Figures of repeated runs: percentiles of one run's samples, and the median and spread of a
// figure over the rounds of a benchmark.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// The value below which `fraction` of the samples lie (nearest rank); 0 for none.
inline double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(fraction * double(values.size()));
    return values[std::min(values.size() - 1, rank)];
}

inline double Median(const std::vector<double>& values)
{
    return Percentile(values, 0.5);
}

// "median (min-max)" of a figure over the rounds, with `digits` after the point.
inline std::string MedianAndSpread(const std::vector<double>& values, int digits = 0)
{
    if (values.empty()) return "-";
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", digits, Median(values), digits, *lo, digits, *hi);
    return text;
}

}  // namespace bench
