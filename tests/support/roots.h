#pragma once

// The roots of Debian's ca-certificates. It needs only libcrypto, so the benchmarks use it too.

#include <vex/runtime/vexbuffer.h>

#include <openssl/pem.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

struct Root {
    std::string name;  ///< of its file, without the extension
    VEXBuffer der;
};

/// The octets of the first PEM block of a file, as they stand.
inline VEXBuffer readPem(const std::string& path) {
    const std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(path.c_str(), "r"), BIO_free);
    char* label = nullptr;
    char* headers = nullptr;
    unsigned char* octets = nullptr;
    long count = 0;
    if (!file || !PEM_read_bio(file.get(), &label, &headers, &octets, &count))
        throw std::runtime_error("no PEM block in " + path);
    VEXBuffer der(octets, static_cast<unsigned int>(count));
    OPENSSL_free(label);
    OPENSSL_free(headers);
    OPENSSL_free(octets);
    return der;
}

/// Every root, by name. Throws when the package is missing.
inline std::vector<Root> roots() {
    std::vector<Root> all;
    for (const auto& file : std::filesystem::directory_iterator("/usr/share/ca-certificates/mozilla"))
        all.push_back({file.path().stem(), readPem(file.path())});
    if (all.empty())
        throw std::runtime_error("ca-certificates holds no root");
    std::sort(all.begin(), all.end(), [](const Root& a, const Root& b) { return a.name < b.name; });
    return all;
}

}  // namespace test
