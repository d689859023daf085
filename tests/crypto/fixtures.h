#pragma once

#include <vex/zrt.h>

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "support/asn1.h"
#include "support/bytes.h"
#include "support/errors.h"
#include "support/system.h"

namespace test {

using Crypto = VEXKRYUtility;
using Factory = VEXKRYAlgorithmFactory;
using Composite = VEXKRYCompositeAlgorithmFactory;
using Key = VEXKRYKey;
using Bytes = VEXASNCBuffer;

inline const Bytes abc("abc");

template <class Object>
std::unique_ptr<Object> owned(Object* object) {
    return std::unique_ptr<Object>(object);
}

inline Key secretKey(Key::Algorithm algorithm, const VEXBuffer& blob) {
    return {Key::TYPE_SECRET, algorithm, Key::FORMAT_CLEAR_BUFFER, blob.get()};
}

/// A provider that offers nothing, for doubles to derive from.
class EmptyFactory : public Factory {
public:
    Factory* duplicate() const override { return new EmptyFactory; }
};

/// A 1024-bit key pair made by openssl, in a folder that holds it as key.pem, key.der and public.der.
class KeyFolder : public TempDir {
public:
    explicit KeyFolder(Key::Algorithm algorithm = Key::ALGORITHM_RSA) {
        openssl(algorithm == Key::ALGORITHM_RSA ? "genrsa -out key.pem 1024"
                                                : "dsaparam -genkey -noout -out key.pem 1024");
        openssl("pkcs8 -topk8 -nocrypt -in key.pem -outform DER -out key.der");
        openssl("pkey -in key.pem -pubout -outform DER -out public.der");
        privateKey = {Key::TYPE_PRIVATE, algorithm, Key::FORMAT_ASNPRIVATEKEYINFO_DER, read("key.der").get()};
        publicKey = {Key::TYPE_PUBLIC, algorithm, Key::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER,
                     read("public.der").get()};
    }

    /// What an openssl command writes with -out, given `input` as the file "in".
    VEXBuffer output(const std::string& command, const VEXBuffer& input) const {
        write("in", input);
        openssl(command + " -out out" + (command.rfind("dgst", 0) == 0 ? " in" : " -in in"));
        return read("out");
    }

    Key privateKey;
    Key publicKey;
};

}  // namespace test
