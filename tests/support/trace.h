#pragma once

#include <vex/runtime/vextrace.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

struct TraceRecord {
    unsigned long options, time, process, thread, level, depth;
    std::string file;
    unsigned long line;
    std::string message;
};

/// Throws unless the file consists of whole records.
std::vector<TraceRecord> readTrace(const std::string& path);

/// The messages that the library traces during `action`, for these components and levels.
std::vector<std::string> tracedBy(unsigned long components, unsigned long levels,
                                  const std::function<void()>& action);

}  // namespace test
