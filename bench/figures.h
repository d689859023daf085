#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

/// How a figure comes from the benchmarks of one run, which are given by name ("decodeList/10000").
struct Formula {
    enum Kind { RATIO, EXCESS, COUNTER } kind;
    std::string first, second;
};

/// The time of `first` divided by that of `second`.
inline Formula ratio(const std::string& first, const std::string& second) {
    return {Formula::RATIO, first, second};
}

/// How many microseconds longer `first` takes than `second`.
inline Formula excess(const std::string& first, const std::string& second) {
    return {Formula::EXCESS, first, second};
}

/// A counter that the benchmark sets itself.
inline Formula counter(const std::string& benchmark, const std::string& name) {
    return {Formula::COUNTER, benchmark, name};
}

enum Bound { AT_MOST, AT_LEAST };

/// A line of the closing table. Define it as a static beside its benchmarks:
/// `const bench::Figure linear("list: 100,000 / 10,000", ratio("list/100000", "list/10000"), AT_MOST, 20);`
struct Figure {
    Figure(std::string title, Formula formula, Bound bound, double target);
};

}  // namespace bench
