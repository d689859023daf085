// Made keys.db beside it: a key database in the third version of its format, which any program of a build
// that wrote that version may still hold open while a later build upgrades the file. It was built and run
// against the library of commit 316edf8, the last to write that format, with the openssl command on the path:
//
//     g++ -std=c++17 -I<that tree>/inc make.cpp -L<that tree>/build/release/lib -lvex7zrt -o make
//     LD_LIBRARY_PATH=<that tree>/build/release/lib ./make keys.db
//
// Its password is "earlier Password 3". It holds, in this order: the self-signed "root"; "two arcs", whose
// subject has an attribute of type 0.4, which reads but has no DER; "two arcs long", the same with another
// serial number and four length octets for its signed part (a BER form, X.690, 8.1.3.5); the CRLs "crl two
// arcs", with an extension whose extnID, 1.2, has two arcs, and "crl two arcs long", the same of another
// date with four length octets. root.key signed each anew over the octets it holds.

#include <vex/zrt.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Octets = std::string;

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error(command);
}

Octets readFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void writeFile(const std::string& name, const Octets& content) {
    std::ofstream(name, std::ios::binary) << content;
}

VEXBuffer buffer(const Octets& octets) {
    return {reinterpret_cast<const unsigned char*>(octets.data()), static_cast<unsigned int>(octets.size())};
}

// Four length octets where `longForm`, and the shortest length otherwise.
Octets element(char tag, const Octets& content, bool longForm = false) {
    Octets length;
    for (auto size = content.size(); size > 0; size >>= 8)
        length.insert(length.begin(), static_cast<char>(size & 0xff));
    if (longForm)
        length.insert(0, 4 - length.size(), '\0');
    if (longForm || content.size() > 0x7f)
        length.insert(length.begin(), static_cast<char>(0x80 | length.size()));
    else
        length = Octets(1, static_cast<char>(content.size()));
    return tag + length + content;
}

// The elements inside the one that `der` begins with.
std::vector<Octets> children(const Octets& der) {
    std::vector<Octets> found;
    std::size_t at = 0;
    // Leaves `position`, at a tag, on the last octet of the length, which it returns.
    const auto take = [&](std::size_t& position) {
        std::size_t length = static_cast<unsigned char>(der.at(++position));
        if (length > 0x80) {
            std::size_t size = length & 0x7f;
            for (length = 0; size-- > 0;)
                length = length << 8 | static_cast<unsigned char>(der.at(++position));
        }
        return length;
    };
    const std::size_t length = take(at);
    const std::size_t end = at + 1 + length;
    for (std::size_t start = ++at; start < end; start = at) {
        const std::size_t length = take(at);
        at += length + 1;
        found.push_back(der.substr(start, at - start));
    }
    return found;
}

Octets joined(const std::vector<Octets>& parts, std::size_t from = 0) {
    Octets all;
    for (std::size_t i = from; i < parts.size(); ++i)
        all += parts[i];
    return all;
}

// A certificate or CRL over `signedPart` as it is given, with root.key's signature.
Octets signedByRoot(const Octets& signedPart, const Octets& algorithm) {
    writeFile("to-sign", signedPart);
    run("openssl dgst -sha256 -sign root.key -out signature to-sign");
    return element(0x30, signedPart + algorithm + element(0x03, Octets(1, '\0') + readFile("signature")));
}

// Throws unless openssl finds root's signature on the certificate or CRL.
Octets verified(Octets signedObject, bool isCrl) {
    writeFile("to-verify", signedObject);
    run(isCrl ? "openssl crl -inform DER -in to-verify -CAfile root.pem -noout 2>&1 | grep -qx 'verify OK'"
              : "openssl x509 -inform DER -in to-verify -out to-verify.pem && "
                "openssl verify -CAfile root.pem to-verify.pem >/dev/null");
    return signedObject;
}

// The signed part of `model` with another serial number and subject.
Octets signedPartLike(const Octets& model, char serial, const Octets& subject, bool longForm) {
    std::vector<Octets> fields = children(children(model).at(0));
    fields.at(1) = element(0x02, Octets(1, serial));
    fields.at(5) = subject;
    return element(0x30, joined(fields), longForm);
}

Octets nameOf(const std::vector<std::pair<Octets, Octets>>& attributes) {
    Octets rdns;
    for (const auto& [type, text] : attributes)
        rdns += element(0x31, element(0x30, element(0x06, type) + element(0x0c, text)));
    return element(0x30, rdns);
}

// With crlExtensions [0] holding one extension of type 1.2, whose value is an empty octet string's DER.
Octets crlOf(const Octets& issuerCertificate, const Octets& thisUpdate, bool longForm) {
    const std::vector<Octets> issuer = children(children(issuerCertificate).at(0));
    const Octets revoked = element(0x30, element(0x30, element(0x02, "\x02") + element(0x17, thisUpdate)));
    const Octets twoArcs = element(0x30, element(0x06, "\x2a") + element(0x04, Octets("\x04\x00", 2)));
    const Octets signedPart =
        element(0x30,
                element(0x02, "\x01") + issuer.at(2) + issuer.at(5) + element(0x17, thisUpdate) +
                    element(0x17, "491231000000Z") + revoked + element(char(0xa0), element(0x30, twoArcs)),
                longForm);
    return verified(signedByRoot(signedPart, issuer.at(2)), true);
}

void make(const std::string& file) {
    run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out root.key 2>/dev/null");
    run("openssl req -new -x509 -key root.key -subj /O=Earlier/CN=Root -days 36500 -out root.pem");
    run("openssl x509 -in root.pem -outform DER -out root.der");
    run("openssl req -new -newkey rsa:2048 -noenc -keyout peer.key -subj /O=Earlier/CN=Peer -out peer.csr "
        "2>/dev/null");
    writeFile("peer.ext", "basicConstraints=critical,CA:false\n");
    run("openssl x509 -req -in peer.csr -CA root.der -CAform DER -CAkey root.key -set_serial 2 -days 36500 "
        "-extfile peer.ext -outform DER -out peer.der 2>/dev/null");

    const Octets root = readFile("root.der"), peer = readFile("peer.der");
    const Octets algorithm = children(peer).at(1);
    const Octets commonName = "\x55\x04\x03";
    const Octets odd = nameOf({{"\x04", "two arcs"}, {commonName, "Odd"}});
    const Octets twoArcs = verified(signedByRoot(signedPartLike(peer, 3, odd, false), algorithm), false);
    const Octets twoArcsLong = verified(signedByRoot(signedPartLike(peer, 4, odd, true), algorithm), false);

    const VEXBuffer password = buffer("earlier Password 3");
    const std::unique_ptr<VEXDBManager> manager(VEXDBManager::connectDB(
        VEXDBConnectInfo::FILE("earlier keys", password.get(), VEXDBConnectInfo::CREATE,
                               VEXDBConnectInfo::READ_WRITE, nullptr, VEXString(file))));
    VEXDBDataStore store(*manager, password);
    store.insertItem(VEXCertItem(buffer(root), buffer("root")));
    store.insertItem(VEXCertItem(buffer(twoArcs), buffer("two arcs")));
    store.insertItem(VEXCertItem(buffer(twoArcsLong), buffer("two arcs long")));
    for (const auto& [label, thisUpdate, longForm] :
         {std::tuple("crl two arcs", "260101000000Z", false),
          std::tuple("crl two arcs long", "260102000000Z", true)}) {
        const auto crl = vex::decoded<VEXASNCertificateList>(buffer(crlOf(root, thisUpdate, longForm)));
        store.insertItem(VEXCrlItem(*crl, buffer(label)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make <new key database>\n";
        return 2;
    }
    try {
        make(argv[1]);
    } catch (const VEXException& failure) {
        std::cerr << failure.getMessage() << ' ' << failure.getError() << '\n';
        return 1;
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
