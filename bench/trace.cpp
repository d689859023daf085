// Trace scopes whose records the filter drops, as in a service that keeps only an error log, and records
// written at once to a file that cannot be emptied.

#include <vex/zrt.h>

#include <fcntl.h>
#include <sys/mman.h>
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

/// The library's trace, on in a file of its own: for errors only unless the options ask for every record at
/// once. A sealed file is one in memory that cannot shrink, and so cannot be emptied, under the file's name.
class TraceFile {
public:
    explicit TraceFile(unsigned long options = 0, unsigned int fileSize = VEXTrace::defaultFileSize,
                       bool sealed = false) {
        if (!mkdtemp(folder_.data()))
            throw std::runtime_error("no temporary folder");
        const std::string file = folder_ + "/trace";
        if (sealed) {
            sealed_ = memfd_create("trace", MFD_ALLOW_SEALING | MFD_CLOEXEC);
            if (sealed_ < 0 || fcntl(sealed_, F_ADD_SEALS, F_SEAL_SHRINK) != 0)
                throw std::runtime_error("no sealed file");
            std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(sealed_), file);
        }
        const unsigned long levels = (options & VEX_TRACE_UNBUFFERED) ? VEX_TRACE_ALL : VEX_LEVEL_ERROR;
        if (!VEXTrace::s_defaultTracePtr->turnOn(options, VEX_TRACE_ALL, levels, file.c_str(), fileSize, 5))
            throw std::runtime_error("no trace");
    }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile() {
        VEXTrace::s_defaultTracePtr->turnOff();
        std::filesystem::remove_all(folder_);
        if (sealed_ >= 0)
            close(sealed_);
    }

private:
    std::string folder_ = std::filesystem::temp_directory_path() / "vex-bench-XXXXXX";
    int sealed_ = -1;
};

[[gnu::noinline]] void enter(int depth) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "enter(int)");
    if (depth > 1)
        enter(depth - 1);
}

/// Each thread does the same work, so that scopes which share nothing take as long on 8 threads as on one.
void droppedScopes(benchmark::State& state) {
    const TraceFile log;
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

/// Records written at once to a file that cannot be emptied: one far from its size (0), and one long past it
/// (1), which costs as much, since its copy is looked at only once for each size that the file grows by.
void unbufferedRecords(benchmark::State& state) {
    const bool stuck = state.range(0) == 1;
    const TraceFile log(VEX_TRACE_UNBUFFERED, stuck ? 8192 : VEXTrace::defaultFileSize, true);
    const std::string message(60, 'x');
    for (int i = 0; stuck && i < 1000; ++i)
        VEXTrace::s_defaultTracePtr->write(__FILE__, __LINE__, VEX_LEVEL_ERROR, message.data(), 60);
    for (auto _ : state)
        VEXTrace::s_defaultTracePtr->write(__FILE__, __LINE__, VEX_LEVEL_ERROR, message.data(), 60);
}
BENCHMARK(unbufferedRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

const bench::Figure stuckFile("unbuffered trace records: file that cannot be emptied, past / within its size",
                              bench::ratio("unbufferedRecords/1", "unbufferedRecords/0"), bench::AT_MOST, 2);

}  // namespace
