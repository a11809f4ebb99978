#pragma once

// Medians and spread of timings the probes collect, and the ratios between two programs'
// timings taken in alternating turns.

#include <cstddef>
#include <optional>
#include <vector>

namespace e2e {

struct Spread {
    double median = 0, min = 0, max = 0;
    double q1 = 0, q3 = 0;  // the middle half lies between these
    std::size_t count = 0;
};

// The spread of `values`; all zero when there are none.
Spread summarise(std::vector<double> values);

// The ratio a / b for each turn where both programs gave a value: turn k of one beside turn k
// of the other, taken close together in time, so a slow moment of the machine hits both.
std::vector<double> paired_ratios(const std::vector<std::optional<double>>& a,
                                  const std::vector<std::optional<double>>& b);

// The values that are there.
std::vector<double> present(const std::vector<std::optional<double>>& values);

}  // namespace e2e
