/*
 * Reduces lists of timings to their median, extremes and quartiles, and pairs two programs'
 * timings turn by turn into ratios; summarise sorts its own copy of the values.
 */
#include "tests/e2e/sample_summary.h"

#include <algorithm>

namespace e2e {
namespace {

// Linear interpolation between the two nearest ranks of a sorted, non-empty list.
double quantile(const std::vector<double>& sorted, double q) {
    // For example, with {1, 2, 4, 8} and q = 0.25, at is 0.75, so the result is 1 + 0.75 * (2 - 1)
    // = 1.75. At q = 1 the index above is clamped to the last one.
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

}  // namespace

Spread summarise(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return Spread{quantile(values, 0.5),  values.front(),         values.back(),
                  quantile(values, 0.25), quantile(values, 0.75), values.size()};
}

std::vector<double> paired_ratios(const std::vector<std::optional<double>>& a,
                                  const std::vector<std::optional<double>>& b) {
    std::vector<double> ratios;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
        // Turns where b is zero or negative are skipped, so there is no division by zero.
        if (a[k] && b[k] && *b[k] > 0) ratios.push_back(*a[k] / *b[k]);
    }
    return ratios;
}

std::vector<double> present(const std::vector<std::optional<double>>& values) {
    std::vector<double> there;
    for (const auto& value : values) {
        if (value) there.push_back(*value);
    }
    return there;
}

}  // namespace e2e
