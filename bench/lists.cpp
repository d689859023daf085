// The cost of a list must grow with its length and no faster, since the input chooses that length.

#include <vex/zrt.h>

#include "figures.h"

#include <malloc.h>

namespace {

constexpr long few = 10'000;
constexpr long many = 100'000;
constexpr double mostForTenTimesAsMany = 20;

struct Entry : VEXASNSequence {
    explicit Entry(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNSequence(security) {
        register_children({&serial, &flag});
    }

    VEXASNInteger serial;
    VEXASNBoolean flag;
};

using SequenceOf = VEXASNSequenceOf<Entry>;
using SetOf = VEXASNSetOf<Entry>;

// The allocator keeps the pages of a short list for the next round, and gives those of a long one back. Both
// are to pay for fresh pages, or the ratio would measure that difference.
void startWithColdHeap(benchmark::State& state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

template <class List>
void fill(List& list, long count, bool atFront = false) {
    for (long serial = 0; serial < count; ++serial) {
        Entry* entry = atFront ? list.add_child_before() : list.add_child();
        entry->serial.set_value(serial);
        entry->flag.set_value(true);
    }
}

template <class List>
void decode(benchmark::State& state) {
    VEXASNBuffer encoding;
    List source;
    fill(source, state.range(0));
    VEX_ASN_CHECK(source.write(encoding));
    for (auto _ : state) {
        startWithColdHeap(state);
        VEXASNCBuffer in = encoding;
        VEX_ASN_CHECK(List().read(in));
    }
}

template <bool AtFront>
void build(benchmark::State& state) {
    for (auto _ : state) {
        startWithColdHeap(state);
        SequenceOf list;
        fill(list, state.range(0), AtFront);
    }
}

template <class List, VEXASNSecurityType Security>
void encode(benchmark::State& state) {
    List list(Security);
    fill(list, state.range(0));
    for (auto _ : state) {
        startWithColdHeap(state);
        VEXASNBuffer out;
        VEX_ASN_CHECK(list.write(out));
    }
}

bench::Figure linear(const std::string& work, const std::string& name, void (*run)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name.c_str(), run)->Arg(few)->Arg(many);
    return {work + ": 100,000 elements / 10,000",
            bench::ratio(name + '/' + std::to_string(many), name + '/' + std::to_string(few)), bench::AT_MOST,
            mostForTenTimesAsMany};
}

const bench::Figure figures[] = {
    linear("decode a SEQUENCE OF", "listDecodeSequenceOf", decode<SequenceOf>),
    linear("decode a SET OF", "listDecodeSetOf", decode<SetOf>),
    linear("build a list with add_child", "listBuild", build<false>),
    linear("build a list with add_child_before", "listBuildAtFront", build<true>),
    linear("encode a SEQUENCE OF", "listEncodeSequenceOf", encode<SequenceOf, VEXASN_NORMAL>),
    linear("encode a SET OF", "listEncodeSetOf", encode<SetOf, VEXASN_NORMAL>),
    linear("encode a secure SEQUENCE OF", "listEncodeSecure", encode<SequenceOf, VEXASN_SECURE>),
};

}  // namespace
