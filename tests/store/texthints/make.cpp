// Makes keys.db beside it; README.md says with which build, and what it holds.

#include "../crlrecords.h"

#include <iostream>
#include <memory>
#include <string>

namespace {

using namespace crlrecords;

// Each issuerValue is the hex of a whole encoded value, identifier and length included: 1302414a
// is identifier 13, length 02 and two octets of content.
const struct {
    const char* issuerValue;
    const char* label;
} records[] = {{"1e04d83dde00", "pair"},
               {"0c05f888808080", "five"},
               {"0c03eda080", "surrogate"},
               {"130241e9", "Printable \xe9"},
               {"1302414a", "plain"}};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make <file>\n";
        return 2;
    }
    VEXDBConnectInfo::FILE info("keydb", VEXASNCBuffer(std::string_view("text hints 3")),
                                VEXDBConnectInfo::CREATE, VEXDBConnectInfo::READ_WRITE, nullptr, argv[1]);
    const std::unique_ptr<VEXDBManager> manager(VEXDBManager::connectDB(info));
    // Incremented before use, so the records are numbered 1 to 5 in table order, and moving a row
    // changes its number.
    int number = 0;
    for (const auto& [issuerValue, label] : records)
        insertCrl(*manager, crlOf(nameWithOne(unhex(issuerValue)), ++number), label);
    return 0;
}
