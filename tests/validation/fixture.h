#pragma once

#include <gtest/gtest.h>

#include "sources.h"
#include "support/bytes.h"
#include "support/pki.h"

namespace test {

/// The same encoding with the last bit of its signature changed.
VEXBuffer forged(const VEXBuffer& der);

/// The native validator over a root, a CA below it, and whatever a test issues.
class NativeValidator : public testing::Test {
protected:
    NativeValidator();

    /// A new source, which lives as long as the test.
    VEXDataSource* inMemory(const Ders& certificates, const Ders& crls = {});
    /// Replaces `method` and `validator`. Null is no source.
    void use(VEXDataSource* trustPoints, VEXDataSource* certificates,
             const std::vector<VEXDataSource*>& crls = {});

    /// Expects a failure to write one log line with the name of its code, and success none.
    int validate(const VEXBuffer& certificate, const Ders& further = {});
    int validate(const VEXASNx509Certificate& certificate);
    int validateChain(const Ders& chain);
    /// The common names of the certificates that the last validation left unchecked, each with a blank after
    /// it.
    std::string unchecked() const;

    Pki pki;
    const VEXBuffer root, ca;
    std::vector<std::unique_ptr<VEXDataSource>> sources;
    std::unique_ptr<VEXVALMethod::X509> method;
    std::unique_ptr<VEXValidator> validator;

private:
    int logged(const std::function<int()>& validation);
};

}  // namespace test
