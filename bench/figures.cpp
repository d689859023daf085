// Runs the benchmarks, and prints each figure beside its target.

#include "figures.h"

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace bench {
namespace {

// Collects the figures that static objects register before main, runs the benchmarks, and works
// out each figure from their results. Figure's constructor adds a line to the table, and Results
// keeps one run for each benchmark name as the library reports them. The figures are evaluated
// only after the run, since they look up those kept runs by name.
struct Line {
    std::string title;
    Formula formula;
    Bound bound;
    double target;
};

// A static inside the function is built at the first call, so that a Figure in another source file
// can register whatever order the files are initialized in.
std::vector<Line>& table() {
    static std::vector<Line> lines;
    return lines;
}

// Keeps the fastest repetition of each benchmark: noise only ever adds time.
class Results : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    // A line on standard error as each benchmark ends, since a run takes minutes.
    void ReportRuns(const std::vector<Run>& runs) override {
        if (!runs.empty())
            std::fprintf(stderr, "measured %s\n", nameOf(runs.front()).c_str());
        // Repetitions also bring aggregates, such as the mean and the standard deviation, which
        // must not compete for the fastest time.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                keep(run);
    }

    /// Nothing when a benchmark that it needs did not run.
    std::optional<double> evaluate(const Formula& formula) const {
        if (!fastest_.count(formula.first))
            return std::nullopt;
        const Run& first = fastest_.at(formula.first);
        // Comes before the lookup of second, which for a counter is the counter's name and not a
        // benchmark's. at throws if the benchmark did not set that counter.
        if (formula.kind == Formula::COUNTER)
            return first.counters.at(formula.second).value;
        if (!fastest_.count(formula.second))
            return std::nullopt;
        const double other = microseconds(fastest_.at(formula.second));
        return formula.kind == Formula::RATIO ? microseconds(first) / other : microseconds(first) - other;
    }

    void printTimes() const {
        for (const auto& [name, run] : fastest_)
            std::printf("%-60s %14.2f us\n", name.c_str(), microseconds(run));
    }

    bool failed() const { return failed_; }

private:
    static double microseconds(const Run& run) {
        // The accumulated time is in seconds over all iterations: 0.1 s for 50 of them gives 2000
        // us.
        return 1e6 * run.real_accumulated_time / static_cast<double>(run.iterations);
    }

    static std::string nameOf(const Run& run) {
        // Leaves out the suffixes that the library adds for settings such as real time or a
        // minimum time, so that a figure can simply say "fetch/length/50".
        return run.run_name.function_name + (run.run_name.args.empty() ? "" : "/") + run.run_name.args;
    }

    void keep(const Run& run) {
        const std::string name = nameOf(run);
        // A failed run is not kept, so a figure is left out if no repetition of its benchmark
        // succeeded.
        if (run.error_occurred) {
            std::printf("%s failed: %s\n", name.c_str(), run.error_message.c_str());
            failed_ = true;
        } else if (!fastest_.count(name) || microseconds(run) < microseconds(fastest_.at(name))) {
            fastest_.insert_or_assign(name, run);
        }
    }

    std::map<std::string, Run> fastest_;
    bool failed_ = false;
};

void printFigures(const Results& results) {
    std::printf("\n%-78s %8s  %s\n", "Figure", "measured", "target");
    for (const auto& [title, formula, bound, target] : table())
        if (const auto value = results.evaluate(formula)) {
            const bool met = bound == AT_MOST ? *value <= target : *value >= target;
            std::printf("%-78s %8.2f  %s %g%s\n", title.c_str(), *value,
                        bound == AT_MOST ? "at most" : "at least", target, met ? "" : "  MISSED");
        }
}

}  // namespace

Figure::Figure(std::string title, Formula formula, Bound bound, double target) {
    table().push_back({std::move(title), std::move(formula), bound, target});
}

}  // namespace bench

int main(int argc, char** argv) {
    // Our defaults come first, so that the command line overrides them.
    char repetitions[] = "--benchmark_repetitions=5";
    char duration[] = "--benchmark_min_time=0.1";
    std::vector<char*> arguments(argv, argv + argc);
    // The program's name must stay first, so the defaults go right after it.
    arguments.insert(arguments.begin() + 1, {repetitions, duration});
    argc = static_cast<int>(arguments.size());
    benchmark::Initialize(&argc, arguments.data());

    bench::Results results;
    benchmark::RunSpecifiedBenchmarks(&results);
    results.printTimes();
    bench::printFigures(results);
    // A missed target leaves the exit status at 0; a benchmark that reported an error makes it 1.
    return results.failed() ? 1 : 0;
}
