/*
 * Checks the choice among the forms of a general name: which encodings it reads and refuses, and
 * how two names, or a name and a bare directory name, are ordered. Encodings are put together in
 * hex by two small helpers, decoded into a few reused objects, and then compared or written again.
 * Reuse matters, as a decode has to replace the form that was there before.
 */
#include <vex/zrt.h>

#include <gtest/gtest.h>

#include "support/asn1.h"

namespace {

using namespace test;

std::string textual(const char* identifier, std::string_view text) {
    return element(identifier, hex(bytes(text)));
}

// The identifier a4 is put around the whole name as an element of its own, since a directory name
// is itself a choice and cannot take an implicit tag.
std::string directory(std::string_view commonName) {
    return element("a4", nameWithCN(textual("13", commonName)));
}

TEST(GeneralName, HasEightForms) {
    const std::string forms[] = {"a00a 06032a0304 a003020101",
                                 "810161",
                                 "820161",
                                 directory("a"),
                                 "a505 a103130161",
                                 "860161",
                                 "87047f000001",
                                 "88032a0304"};
    VEXASNGeneralName name;
    // The forms stand in the order of their tags 0 to 7, so the index is also the expected
    // selection.
    for (int index = 0; index < static_cast<int>(std::size(forms)); ++index) {
        EXPECT_EQ(reencoded(name, forms[index]), hex(unhex(forms[index])));
        EXPECT_EQ(name.selected(), index);
    }
    // Both parts of an EDI party name are read here, the optional a0 and the required a1; below,
    // a505 a003130161 has a0 alone and is refused.
    EXPECT_EQ(decode(name, "a50a a003130161 a1030c0162"), 0);
    for (const char* refused : {"a3023000", "890161", "8800", "a505 a003130161", "a005 06032a0304"})
        EXPECT_EQ(decode(name, refused), ASN_WRONG_TYPE) << refused;
    // The last decode failed, and nothing of the name read earlier may stay selected.
    EXPECT_EQ(der(name), failure(ASN_NO_SELECTION));
}

TEST(GeneralName, ComparesEachFormByItsOwnRule) {
    const struct {
        std::string a, b;
        int order;
    } cases[] = {
        {textual("81", "Bob@Example.org"), textual("81", "bob@example.ORG"), 0},
        {textual("82", "Example.org"), textual("82", "example.ORG"), 0},
        {textual("82", "a.org"), textual("82", "B.org"), -1},
        {textual("82", "z"), directory("a"), -1},
        {directory("Box"), directory("BOX"), 0},
        {directory("a"), directory("b"), -1},
        {textual("86", "HTTP://host/a"), textual("86", "http://host/a"), 0},
        {textual("86", "http://HOST/a"), textual("86", "http://host/a"), -1},
        {textual("86", "http://host"), textual("86", "HTTP://host/a"), -1},
        {textual("86", "http:z"), textual("86", "HTTPs:a"), -1},
        {textual("86", "ftp:z"), textual("86", "HTTP:a"), -1},
        {textual("86", "path"), textual("86", "PATHS"), -1},
        {textual("86", "a:z"), textual("86", "a:\xe9"), -1},
        {"8704ff000001", "8705 0000000000", -1},
        {"8804 2a8fff7f", "8803 2a0304", -1},  // by arcs, not by octets
        {"a00a 06032a0304 a003020101", "a00a 06032a0304 a003020102", -1},
        {"a505 a103130141", "a505 a103130161", -1},
    };
    VEXASNGeneralName first, second;
    for (const auto& [a, b, order] : cases) {
        ASSERT_EQ(decode(first, a), 0);
        ASSERT_EQ(decode(second, b), 0);
        EXPECT_EQ(sign(VEXASNGeneralName::compare(first, second)), order) << a;
        EXPECT_EQ(sign(VEXASNGeneralName::compare(second, first)), -order) << a;
    }
}

TEST(GeneralName, ComparesWithABareNameAndWithoutASelection) {
    VEXASNx500Name bare;
    bare.set_value_C("CN=box", '?');
    VEXASNGeneralName name;
    // The result is the difference of the selections, where a directory name is 3: form 1 gives 1
    // - 3 = -2, form 7 gives 4, and no selection counts as -1 and gives -4.
    EXPECT_EQ(VEXASNGeneralName::compare(name, bare), -4);
    EXPECT_EQ(VEXASNGeneralName::compare(name, name), 0);
    // Two objects without a selection are not equal, while one compared with itself is.
    EXPECT_NE(VEXASNGeneralName::compare(name, VEXASNGeneralName()), 0);

    const std::pair<std::string, int> cases[] = {{"810161", -2}, {directory("Box"), 0}, {"88032a0304", 4}};
    for (const auto& [encoding, order] : cases) {
        ASSERT_EQ(decode(name, encoding), 0);
        EXPECT_EQ(VEXASNGeneralName::compare(name, bare), order);
    }
}

}  // namespace
