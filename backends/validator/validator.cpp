// The plug-in "vex7valn": VEXValidator over the path validation of OpenSSL's libcrypto.

#include <vex/runtime/vexlibrarymanager.h>
#include <vex/runtime/vexutility.h>
#include <vex/validation/vexvalidator.h>

#include <mutex>

#include "validation.h"

namespace validator {
namespace {

// Validators on several threads may report to one method.
std::mutex reportMutex;

// Neither sources nor clients may be shared between threads, so a duplicate works with its own.
class PrivateMethod {
public:
    explicit PrivateMethod(const VEXVALMethod::X509& original)
        : trustPoints_(original.getTrustPointList()),
          certificateSources_(original.getCertDSList()),
          crlSources_(original.getCrlDSList()),
          method_(&trustPoints_, &certificateSources_, &crlSources_, &original.getKryAlgFactory()) {
        // A missing client stays missing, so that checksRevocation and hasOcspClient answer for
        // the duplicate as they do for the original.
        method_.crlClient = original.crlClient ? original.crlClient->duplicate() : nullptr;
        method_.ocspClient = original.ocspClient ? original.ocspClient->duplicate() : nullptr;
    }

    const VEXVALMethod::X509& get() const { return method_; }

private:
    // Owns the copies that it makes and keeps them in the order of the original list, which is the
    // order in which they are asked.
    struct Duplicates : VEXPtrContainer<VEXVALMethod::Sources> {
        explicit Duplicates(const VEXVALMethod::Sources& sources) : VEXPtrContainer(VEX_OWNED) {
            for (const VEXDataSource* source : sources)
                push_back(source->duplicate());
        }
    };

    // These must stay declared before method_, whose constructor receives their addresses: members
    // are constructed in this order and destroyed in reverse, so the lists exist before method_
    // and outlast it.
    Duplicates trustPoints_, certificateSources_, crlSources_;
    VEXVALMethod::X509 method_;
};

// Copies the path into certificates of the library, owned by the new container. The result
// therefore remains usable after the Validation, and the libcrypto objects that it owns, are gone.
std::unique_ptr<VEXASNCertificateContainer> containerOf(const Certificates& path) {
    auto chain = std::make_unique<VEXASNCertificateContainer>(VEX_OWNED);
    for (const X509* certificate : path)
        chain->push_back(toLibrary(certificate).release());
    return chain;
}

// Runs each request on a Validation of its own, so nothing found for one certificate carries over
// to the next. Results are reported to method_, which is held by reference and must outlive the
// validator and its duplicates.
class NativeValidator : public VEXValidator {
public:
    explicit NativeValidator(VEXVALMethod::X509& method, std::unique_ptr<PrivateMethod> own = nullptr)
        : method_(method), own_(std::move(own)) {}

    // Copies whatever this validator reads from, which for a duplicate is its own private method.
    // The new validator still reports to the same method_.
    VEXValidator* duplicate() const override {
        return new NativeValidator(method_, std::make_unique<PrivateMethod>(inputs()));
    }

    int validateCertificate(const VEXASNx509Certificate& certificate,
                            const VEXASNCertificateContainer* further) override {
        return run("validateCertificate",
                   [&](Validation& validation) { return validation.ofCertificate(certificate, further); });
    }

    int validateCertificateChain(const VEXASNCertificateContainer& chain) override {
        return run("validateCertificateChain",
                   [&](Validation& validation) { return validation.ofChain(chain); });
    }

    VEXRCPair<VEXASNCertificateContainer*> buildCertificateChain(
        const VEXASNx509Certificate& certificate, const VEXASNCertificateContainer* further) override {
        std::unique_ptr<VEXASNCertificateContainer> chain;
        const int code = run("buildCertificateChain", [&](Validation& validation) {
            const Verdict verdict = validation.ofCertificate(certificate, further);
            // The path has to be copied here, since `validation` is local to run and gone by the
            // time that run returns.
            if (verdict.passed())
                chain = containerOf(validation.path());
            return verdict;
        });
        // On success the caller takes over the chain; with any other code it gets null.
        return {code == 0 ? chain.release() : nullptr, code};
    }

private:
    const VEXVALMethod::X509& inputs() const { return own_ ? own_->get() : method_; }

    template <class Steps>
    int run(const char* operation, Steps steps) {
        // Constructed before the Validation, so that it is destroyed after it and after the
        // libcrypto objects that the Validation holds.
        const ossl::ErrorGuard guard;
        Validation validation(inputs());
        if (!guard.running())
            return report(operation, {VEXVAL_ERR_KRY_ERROR, "libcrypto has shut down"}, validation);
        try {
            // An unencodable certificate becomes an error code here, whereas other exceptions,
            // such as std::bad_alloc, pass through to the caller.
            return report(operation, steps(validation), validation);
        } catch (const VEXASNException&) {
            return report(operation, {VEXVAL_ERR_ASN_ERROR, "certificate cannot be encoded"}, validation);
        }
    }

    // The lock covers the reporting alone, so validations on several threads still run side by
    // side. Certificates whose status stayed open are reported even when the verdict is a failure.
    int report(const char* operation, const Verdict& verdict, const Validation& validation) {
        const std::lock_guard<std::mutex> lock(reportMutex);
        for (const X509* certificate : validation.unchecked())
            method_.addUnknownRevocationSubjectNames(*toLibrary(certificate));
        if (!verdict.passed())
            log(operation, verdict, validation.firstSourceFailure());
        return verdict.code;
    }

    void log(const char* operation, const Verdict& verdict, const VEXString& sourceFailure) {
        const VEXString error = VEXUtility::getErrorString(verdict.code);
        // With the reason "certificate revoked" and a source failure "E", this gives "certificate
        // revoked; a query failed with E".
        const VEXString info =
            verdict.reason + (sourceFailure.empty() ? "" : "; a query failed with " + sourceFailure);
        if (verdict.certificate)
            method_.log(operation, error, info, *toLibrary(verdict.certificate));
        else
            method_.log(operation, error, info, VEXString());
    }

    VEXVALMethod::X509& method_;
    std::unique_ptr<PrivateMethod> own_;
};

void* create(void* method) {
    if (!method || !ossl::isRunning())
        return nullptr;
    // Converted to the base class before it becomes a void pointer, which keeps no type: a cast
    // back to VEXValidator* then yields the right address wherever the base lies within the
    // object.
    VEXValidator* validator = new NativeValidator(*static_cast<VEXVALMethod::X509*>(method));
    return validator;
}

const VEXPluginRegistration registration("vex7valn", create);

}  // namespace
}  // namespace validator
