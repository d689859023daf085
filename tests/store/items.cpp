/*
 * Tests the store's item classes without going through a store: their labels, flags, copies,
 * request signing and the text that dump writes, and beside them the item container and the
 * password encryptor. Most checks compare the dumps of two items, so that one comparison covers
 * label, flags and names together. The templates flagged and expectExactCopies run the same steps
 * over the different item kinds. Tests on ItemTest take keys and certificates from the fixture by
 * short names such as "a" and "root", while the plain ones mostly spell their input in hex or
 * short text.
 */
#include "fixture.h"

#include <sstream>

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Takes the item by value, so the caller's own item keeps its flags as they were;
// expectExactCopies counts on that when it goes back to `plain`.
template <class Item>
Item flagged(Item item) {
    item.setTrusted(true);
    item.setDefault(true);
    return item;
}

// Copies by constructor and by assignment, and compares dumps. Item needs a default constructor,
// for the target of the assignment and for the blank item.
template <class Item>
void expectExactCopies(const Item& plain) {
    const Item item = flagged(plain);
    Item assigned;
    assigned = item;
    // Both flags must show in the dump, or the comparisons below would hold even for a copy that
    // lost them.
    EXPECT_THAT(dumpOf(item), HasSubstr("]!*\n"));
    EXPECT_EQ(dumpOf(Item(item)), dumpOf(item));
    EXPECT_EQ(dumpOf(assigned), dumpOf(item));
    // The target has both flags set by now, so this assignment must clear them as well as it set
    // them.
    assigned = plain;
    EXPECT_EQ(dumpOf(assigned), dumpOf(plain));

    // An item whose label was never set has no text to read and throws, yet its copy gives the
    // encoding of an empty UTF8String: tag 0c, length 0.
    const Item blank;
    EXPECT_ERROR(blank.getLabelAsString(), VEXASNException, ASN_NO_MORE_DATA);
    EXPECT_EQ(hex(Item(blank).getLabelDER()), "0c00");
}

VEXBuffer requestOf(const VEXKeyCertReqItem& item) {
    VEXASNCertificationRequest request;
    return VEXASNUtility::getDEREncoding(item.getCertificationRequest(request));
}

}  // namespace

TEST(ItemLabel, TakesTextOrItsEncoding) {
    // Octets that begin with a complete UTF8String element are kept as they are, and others become
    // the content of a new one. So 0c0161ffff stays whole, although only 61 is its text, while
    // 0c0561 promises five octets and has one, and is therefore wrapped as three octets of text:
    // 0c 03 0c0561. A zero octet inside a label does not end it.
    const struct {
        const char *given, *stored, *text;
    } cases[] = {{"616263", "0c03616263", "616263"}, {"0c03616263", "0c03616263", "616263"},
                 {"0c0161ffff", "0c0161ffff", "61"}, {"", "0c00", ""},
                 {"610062", "0c03610062", "610062"}, {"0c0561", "0c030c0561", "0c0561"}};
    for (const auto& [given, stored, text] : cases) {
        const VEXCertItem item(VEXBuffer(), unhex(given));
        EXPECT_EQ(hex(item.getLabelDER()), stored);
        EXPECT_EQ(hex(item.getLabel()), text);
    }
}

TEST_F(ItemTest, CopiesOfEveryKindKeepLabelFlagsAndContent) {
    expectExactCopies(VEXKeyItem(key("a"), bytes("a")));
    expectExactCopies(certItem("a"));
    expectExactCopies(keyCertItem("a"));
    expectExactCopies(requestItem("a"));
    expectExactCopies(crlItem("a"));
}

TEST_F(ItemTest, KeyAndCertificateJoinWithoutFlagsAndPartWithThem) {
    // The key comes in under the label "other", and both parts are flagged. The joined item must
    // equal a plain keyCertItem("a"), so the certificate's label wins and neither part's flags
    // carry over.
    const VEXKeyCertItem joined(flagged(VEXKeyItem(key("a"), bytes("other"))), flagged(certItem("a")));
    EXPECT_EQ(dumpOf(joined), dumpOf(keyCertItem("a")));
    // In the other direction the flags of the joined item pass to both parts, and the key part now
    // bears the label "a" in place of "other".
    EXPECT_EQ(dumpOf(flagged(joined).getCertItem()), dumpOf(flagged(certItem("a"))));
    EXPECT_THAT(dumpOf(flagged(joined).getKeyItem()), HasSubstr("Label[a]!*"));
    EXPECT_EQ(joined.getKeyItem().getKey().getKeyBlob(), pki.privateKey("a"));
    // An item of a key and a certificate can hand out a certificate item but does not count as
    // one.
    EXPECT_TRUE(joined.isKindOf("VEXStoreItem"));
    EXPECT_FALSE(joined.isKindOf("VEXCertItem"));
}

TEST_F(ItemTest, RequestIsSignedAsOpensslSignsIt) {
    VEXKeyCertReqItem item = requestItem("a");
    // Before signing, an item already has an algorithm but holds no request;
    // signCertificationRequest is what makes one.
    VEXASNAlgorithmID algorithm;
    EXPECT_EQ(der(item.getAlgorithmIdentifier(algorithm)), "300d06092a864886f70d0101040500");
    VEXASNCertificationRequest none;
    EXPECT_FALSE(item.getCertificationRequest(none).is_present());

    item.setAlgorithmIdentifier(VEXASNOID::VALUE_SHA256WithRSASignature, 7);
    item.signCertificationRequest();
    EXPECT_EQ(requestOf(item), pki.request("a"));

    // A public key is accepted as the private key item here, and the failure comes only on
    // signing. The request signed before must outlive that failure.
    item.setPrivateKeyItem(item.getPublicKeyItem().getKey());
    EXPECT_ERROR(item.signCertificationRequest(), VEXKRYException, VEXKRY_ERR_INVALID_KEY);
    EXPECT_EQ(requestOf(item), pki.request("a"));
    EXPECT_ERROR(item.setAlgorithmIdentifier(VEXASNOID::VALUE_RSA, -1), VEXASNException, ASN_INVALID_VALUE);
    EXPECT_ERROR(VEXKeyCertReqItem().getAlgorithmIdentifier(algorithm), VEXASNException, ASN_VALUE_NOT_SET);
}

TEST_F(ItemTest, CopyOfAnEditedRequestKeepsTheEdits) {
    VEXKeyCertReqItem item = requestItem("a");
    // The item first holds a complete signed request, and then its name and key are changed
    // without signing again. A copy has to carry both states: the new name and key, and the old
    // request octet for octet.
    item.setCertificationRequest(*vex::decoded<VEXASNCertificationRequest>(pki.request("a")));
    const VEXKRYKey otherKey = requestItem("b").getPublicKeyItem().getKey();
    item.setSubjectName(*commonName("0c", "edited"));
    item.setPublicKeyItem(otherKey);

    const VEXKeyCertReqItem copy(item);
    EXPECT_EQ(dumpOf(copy), "VEXKeyCertReqItem\n Label[a]\n Subject[CN=edited]\n");
    EXPECT_EQ(copy.getPublicKeyItem().getKey().getKeyBlob(), otherKey.getKeyBlob());
    EXPECT_EQ(requestOf(copy), pki.request("a"));
}

TEST_F(ItemTest, CertificateDumpShowsASerialNumberThatFits) {
    // The dump shows the serial number as 32 bits: 26 gives 0x1a, and -1 gives 0xffffffff. One
    // that needs more, such as 1 << 40, has its line left out, so the expected text then ends
    // after the issuer.
    const struct {
        long serial;
        std::string line;
    } cases[] = {
        {26, "\n Serial#[0x1a]"}, {0, "\n Serial#[0x0]"}, {-1, "\n Serial#[0xffffffff]"}, {1L << 40, ""}};
    for (const auto& [serial, line] : cases) {
        const VEXCertItem item(variantOf(certificate("root"), serial, *commonName("13", "a")), bytes("x"));
        EXPECT_EQ(dumpOf(item),
                  "VEXCertItem\n Label[x]\n Subject[CN=a]\n Issuer [CN=root,O=Test]" + line + '\n');
    }
    EXPECT_THAT(dumpOf(keyCertItem("root")), testing::EndsWith("TYPE_PRIVATE\n KeyRecord: \n"));

    // Three octets that are no certificate must make the expression throw before anything reaches
    // the stream, so no half-written dump is left behind.
    std::ostringstream out;
    EXPECT_THROW(VEXCertItem(unhex("010203"), bytes("x")).dump(out), VEXASNException);
    EXPECT_EQ(out.str(), "");
}

TEST_F(ItemTest, DumpShowsANameThatHoldsNoTextInHex) {
    // The octet e9 is outside what a PrintableString may hold, so the value appears as # and the
    // hex of its whole element: tag 13, length 02, then 41 e9.
    const VEXCertItem item(variantOf(certificate("root"), 26, *commonName("13", "A\xe9")), bytes("x"));
    EXPECT_THAT(dumpOf(item), HasSubstr("\n Subject[CN=#130241e9]\n"));
}

TEST_F(ItemTest, LabelShowsTextThatIsNotUTF8InHexAndReadsOneWayOnly) {
    // A label that is not UTF-8 is shown as 0x and the hex of its element. A label whose real text
    // is "0x0c02fffe" gives the same string from getLabelAsString, but the dump writes its first
    // character as \30, the code of '0', so the two stay apart there. For the same reason a
    // backslash is doubled. c0 af is an overlong form, which UTF-8 does not allow.
    const struct {
        std::string label, text, dumped;
    } cases[] = {{"\xff\xfe", "0x0c02fffe", R"(0x0c02fffe)"},
                 {"\xc0\xaf", "0x0c02c0af", R"(0x0c02c0af)"},
                 {"0x0c02fffe", "0x0c02fffe", R"(\30x0c02fffe)"},
                 {"x\\0a", "x\\0a", R"(x\\0a)"},
                 {"x\n", "x\n", R"(x\0a)"}};
    for (const auto& [label, text, dumped] : cases) {
        const VEXCertItem item(certificate("root"), bytes(label));
        EXPECT_EQ(item.getLabelAsString(), text.c_str());
        EXPECT_THAT(dumpOf(item), HasSubstr("\n Label[" + dumped + "]\n")) << text;
    }
}

TEST_F(ItemTest, DumpEscapesALabelAsItEscapesNames) {
    // The value tries to close its bracket and start a Subject line of its own. The dump leaves
    // the bracket but turns the line break into \0a, so no new line begins; in the name the equals
    // sign is escaped too. Octets from 0x7f up come out as hex pairs.
    const std::string value = "l]\n Subject[CN=forged\xc3\xa9\x7f";
    const VEXCertItem item(variantOf(certificate("root"), 26, *commonName("0c", value)), bytes(value));
    EXPECT_EQ(dumpOf(item), R"(VEXCertItem
 Label[l]\0a Subject[CN=forged\c3\a9\7f]
 Subject[CN=l]\0a Subject[CN\=forged\c3\a9\7f]
 Issuer [CN=root,O=Test]
 Serial#[0x1a]
)");
    // Escaping belongs to the dump alone: the label itself still gives back the original octets.
    EXPECT_EQ(text(item.getLabel()), value);
}

TEST(CrlItem, DumpShowsLongSerialNumbersAndSkipsBadTimes) {
    const auto time = [](const char* text) { return element("17", hex(bytes(text))); };
    const auto entry = [&](const char* serial) {
        return element("30", element("02", serial) + time("090101000000Z"));
    };
    const std::string algorithm = "300d06092a864886f70d01010b0500";
    // Builds the CRL by hand around an empty signature, since only the dump matters. `rest`
    // follows thisUpdate, where the optional nextUpdate and the optional list of revoked
    // certificates stand.
    const auto dumpWith = [&](const std::string& rest) {
        const std::string signedPart = algorithm + der(*commonName("13", "b")) + time("090701130509Z") + rest;
        const VEXBuffer crl = unhex(element("30", element("30", signedPart) + algorithm + "030100"));
        return dumpOf(VEXCrlItem(*vex::decoded<VEXASNCertificateList>(crl), bytes("x")));
    };
    const std::string start = "VEXCrlItem\n Label[x]\n  Issuer [CN=b]\n   thisUpdate: 2009/07/01 13:05:09\n";

    EXPECT_EQ(dumpWith(""), start);
    // Month 13 is no date: the nextUpdate line stays but shows no time, and the dump goes on.
    EXPECT_EQ(dumpWith(time("091301000000Z")), start + "   nextUpdate: \n");
    // An empty list is reported as 0 revoked certificates, whereas a missing one, as in the first
    // case, gives no line at all.
    EXPECT_EQ(dumpWith("3000"), start + "   0 revoked certs.\n");
    // Five octets do not fit in 32 bits, and here, unlike in the dump of a certificate, the number
    // is still printed in full.
    EXPECT_EQ(dumpWith(element("30", entry("1a") + entry("0102030405"))),
              start + "   2 revoked certs.\n    S#= 0x1a\n    S#= 0x0102030405\n");
}

TEST(ItemContainer, InsertsOnlyBeforeAnItemAndHandsItemsBack) {
    const auto item = [](const char* label) { return new VEXCertItem(VEXBuffer(), bytes(label)); };
    auto* items = new VEXCertItemContainer(VEX_OWNED);
    // `refused` lives on the stack while the container owns what it takes in, so a refused insert
    // must leave the item with the caller; otherwise the container would delete an object that was
    // never allocated with new.
    VEXCertItem refused;
    EXPECT_FALSE(items->insert(0, &refused));
    EXPECT_FALSE(items->push_back(nullptr));
    items->push_back(item("c"));
    items->push_front(item("a"));
    EXPECT_TRUE(items->insert(1, item("b")));
    // The container holds three items, so index 3 is one past the last. There is no item to insert
    // before, and push_back is the way to append.
    EXPECT_FALSE(items->insert(3, &refused));
    EXPECT_EQ(labelOf(items->erase(0)), "a");
    EXPECT_THAT(labelsOf(items), ElementsAre("b", "c"));
}

TEST(PasswordEncryptor, GivesBackWhatItWasLastGiven) {
    EXPECT_TRUE(VEXPasswordEncryptor().getPassword().empty());
    // One octet, a value with zero octets at both ends, and one of 700 octets: the length must be
    // kept apart from the content, and no zero may end it.
    for (const VEXBuffer& password : {bytes("x"), unhex("00ff0000"), bytes(std::string(700, 'p'))}) {
        VEXPasswordEncryptor encryptor(password);
        const VEXPasswordEncryptor copy(encryptor);
        // Setting an empty password changes nothing, as the next line checks. Assigning a blank
        // encryptor, at the end of the loop, is what clears it.
        encryptor.setPassword(VEXBuffer());
        EXPECT_EQ(encryptor.getPassword(), password);
        encryptor.setPassword(bytes("other"));
        EXPECT_EQ(text(encryptor.getPassword()), "other");
        EXPECT_EQ(copy.getPassword(), password);
        EXPECT_EQ(copy.getPassword().security(), VEXASN_SECURE);
        encryptor = VEXPasswordEncryptor();
        EXPECT_TRUE(encryptor.getPassword().empty());
    }
}

TEST(PasswordEncryptorThreads, ReadersSeeOnePasswordOrTheOther) {
    VEXPasswordEncryptor shared(bytes("one"));
    const VEXPasswordEncryptor other(bytes("two"));
    // Thread 0 sets "one" and thread 1 assigns "two", while all four threads copy the shared
    // encryptor and read the copy. Each copy must hold one of the two whole, never a mixture or an
    // empty password.
    onThreads(4, [&](int thread) {
        for (int round = 0; round < 100; ++round) {
            if (thread == 0)
                shared.setPassword(bytes("one"));
            if (thread == 1)
                shared = other;
            EXPECT_THAT(text(VEXPasswordEncryptor(shared).getPassword()), testing::AnyOf("one", "two"));
        }
    });
}
