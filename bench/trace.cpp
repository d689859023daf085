// Trace scopes whose records the filter drops, as in a service that keeps only an error log.

#include <vex/zrt.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"

namespace {

constexpr int nesting = 4;
constexpr int callsPerThread = 200000;

/// The library's trace, on in a file of its own for errors only.
class ErrorLog {
public:
    ErrorLog() {
        if (!mkdtemp(folder_.data()))
            throw std::runtime_error("no temporary folder");
        const std::string file = folder_ + "/trace";
        VEXTrace::s_defaultTracePtr->turnOn(0, VEX_TRACE_ALL, VEX_LEVEL_ERROR, file.c_str(),
                                            VEXTrace::defaultFileSize, 1);
    }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;
    ~ErrorLog() {
        VEXTrace::s_defaultTracePtr->turnOff();
        std::filesystem::remove_all(folder_);
    }

private:
    std::string folder_ = std::filesystem::temp_directory_path() / "vex-bench-XXXXXX";
};

[[gnu::noinline]] void enter(int depth) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "enter(int)");
    if (depth > 1)
        enter(depth - 1);
}

/// Each thread does the same work, so that scopes which share nothing take as long on 8 threads as on one.
void droppedScopes(benchmark::State& state) {
    const ErrorLog log;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (long thread = 0; thread < state.range(0); ++thread)
            threads.emplace_back([] {
                for (int call = 0; call < callsPerThread; ++call)
                    enter(nesting);
            });
        for (std::thread& thread : threads)
            thread.join();
    }
}
BENCHMARK(droppedScopes)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

const bench::Figure contention("trace scopes dropped by the filter: 8 threads / 1",
                               bench::ratio("droppedScopes/8", "droppedScopes/1"), bench::AT_MOST, 4);

}  // namespace
