/*
 * Runs an action with the library's trace turned on, then parses the file that it leaves. The
 * helpers consume one shared buffer from front to back, so each read starts where the last one
 * ended.
 */
#include "support/trace.h"

#include <stdexcept>

#include "support/bytes.h"
#include "support/system.h"

namespace test {
namespace {

VEXASNCBuffer takeExactly(VEXASNCBuffer& in, unsigned long count) {
    if (in.size() < count)
        throw std::runtime_error("the trace ends inside a record");
    return in.take(count);
}

unsigned long takeWord(VEXASNCBuffer& in) {
    unsigned long word = 0;
    // The most significant octet comes first: 00 00 01 02 gives 258.
    for (const unsigned char byte : takeExactly(in, 4))
        word = word << 8 | byte;
    return word;
}

}  // namespace

std::vector<TraceRecord> readTrace(const std::string& path) {
    const VEXBuffer content = readFile(path);
    VEXASNCBuffer in = content.get();
    const auto word = [&] { return takeWord(in); };
    const auto counted = [&] { return text(takeExactly(in, word())); };
    std::vector<TraceRecord> records;
    while (!in.empty())
        records.push_back({word(), word(), word(), word(), word(), word(), counted(), word(), counted()});
    return records;
}

std::vector<std::string> tracedBy(unsigned long components, unsigned long levels,
                                  const std::function<void()>& action) {
    const TempDir folder;
    VEXTrace::s_defaultTracePtr->turnOn(0, components, levels, folder.path("trace").c_str(),
                                        VEXTrace::defaultFileSize, 1);
    action();
    VEXTrace::s_defaultTracePtr->turnOff();

    // Three records announce the trace, and one ends it.
    const auto records = readTrace(folder.path("trace"));
    std::vector<std::string> messages;
    // Of five records this returns the one at index 3. Adding to i, not subtracting from the
    // unsigned size, keeps an empty trace from wrapping around.
    for (std::size_t i = 3; i + 1 < records.size(); ++i)
        messages.push_back(records[i].message);
    return messages;
}

}  // namespace test
