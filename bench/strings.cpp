// Converting a large string to UTF-8, which checks every octet of it, beside libcrypto on the same octets.

#include <vex/zrt.h>

#include <openssl/asn1.h>

#include <memory>
#include <string>

#include "figures.h"

namespace {

// A piece of 16 octets, such as the one for the plain text, grows to 1,600,000 octets.
constexpr int textCopies = 100000;

std::string repeated(const std::string& piece) {
    std::string text;
    // Reserving the full size first spares the string from being moved again and again as it
    // grows.
    text.reserve(piece.size() * textCopies);
    for (int copy = 0; copy < textCopies; ++copy)
        text += piece;
    return text;
}

// Mostly ASCII with a two- and a three-octet character among it, and all ASCII.
const std::string mixed = repeated("h\xc3\xa9llo w\xe2\x82\xacrld ");
// Letters and spaces only, all of which a PrintableString may hold, so its UTF-8 is the same
// octets.
const std::string plain = repeated("Hello World Ltd ");

// The octets are set as they are, and the code set, given as an ASN.1 tag, then says how to read
// them. Both happen once, before the loop.
void toUTF8(benchmark::State& state, unsigned long codeSet, const std::string& text) {
    VEXASNDirectoryString string;
    string.set_value_uninterpreted(VEXASNCBuffer(text));
    string.set_codeset(codeSet);
    for (auto _ : state) {
        // A new buffer each time, so the allocation is timed here as it is for libcrypto, whose
        // call allocates its own output.
        VEXASNBuffer out;
        if (string.get_value_UTF8(out) != 0)
            state.SkipWithError("no UTF-8");
        benchmark::DoNotOptimize(out.data());
    }
}

void toUTF8WithLibcrypto(benchmark::State& state, int type, const std::string& text) {
    const std::unique_ptr<ASN1_STRING, decltype(&ASN1_STRING_free)> string(ASN1_STRING_type_new(type),
                                                                           ASN1_STRING_free);
    // Copies the text into the string, with its length as an int.
    ASN1_STRING_set(string.get(), text.data(), static_cast<int>(text.size()));
    for (auto _ : state) {
        unsigned char* out = nullptr;
        if (ASN1_STRING_to_UTF8(&out, string.get()) < 0)
            state.SkipWithError("no UTF-8");
        // On failure the pointer is still null, which OPENSSL_free accepts.
        OPENSSL_free(out);
    }
}

// The second argument becomes part of the name, here "toUTF8/utf8", by which the figures below
// find the run.
BENCHMARK_CAPTURE(toUTF8, utf8, VEXASN_TAG_UTF8_STRING, mixed);
BENCHMARK_CAPTURE(toUTF8WithLibcrypto, utf8, V_ASN1_UTF8STRING, mixed);
BENCHMARK_CAPTURE(toUTF8, printable, VEXASN_TAG_PRINTABLE_STRING, plain);
BENCHMARK_CAPTURE(toUTF8WithLibcrypto, printable, V_ASN1_PRINTABLESTRING, plain);

const bench::Figure fromUTF8("UTF8String of 1.6 MB to UTF-8: get_value_UTF8 / ASN1_STRING_to_UTF8",
                             bench::ratio("toUTF8/utf8", "toUTF8WithLibcrypto/utf8"), bench::AT_MOST, 2);
const bench::Figure fromPrintable("PrintableString of 1.6 MB to UTF-8: get_value_UTF8 / ASN1_STRING_to_UTF8",
                                  bench::ratio("toUTF8/printable", "toUTF8WithLibcrypto/printable"),
                                  bench::AT_MOST, 2);

}  // namespace
