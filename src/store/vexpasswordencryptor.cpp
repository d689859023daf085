#include <vex/store/vexpasswordencryptor.h>

#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/keys/vexasnprivatekeyinfo.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include <mutex>

namespace {

constexpr unsigned int keyLength = 256;
constexpr long wrapperVersion = 1;
constexpr auto scheme = VEXASNOID::TYPE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC;

// The password poses as a private key, since that is what the framework knows how to encrypt.
VEXBuffer encrypt(const VEXBuffer& password, const VEXBuffer& key) {
    VEXASNPrivateKeyInfo wrapper(VEXASN_SECURE);
    VEX_ASN_CHECK(wrapper.version.set_value(wrapperVersion));
    VEX_ASN_CHECK(wrapper.privateKeyAlgorithm.algorithm.set_value(VEXASNOID::VALUE_RSA));
    VEX_ASN_CHECK(wrapper.privateKey.set_value(password.get()));
    VEXASNEncryptedPrivateKeyInfo encrypted;
    VEXKRYUtility::getEncryptedPrivateKeyInfo(scheme, wrapper, key.get(), encrypted);
    return VEXASNUtility::getDEREncoding(encrypted);
}

VEXBuffer decrypt(const VEXBuffer& encrypted, const VEXBuffer& key) {
    VEXASNPrivateKeyInfo wrapper(VEXASN_SECURE);
    VEXKRYUtility::getPrivateKeyInfo(*vex::decoded<VEXASNEncryptedPrivateKeyInfo>(encrypted), key.get(),
                                     wrapper);
    return {vex::viewOf(wrapper.privateKey), VEXASN_SECURE};
}

}  // namespace

VEXPasswordEncryptor::VEXPasswordEncryptor()
    : state_{VEXKRYUtility::generateRandomData(keyLength, nullptr), {}} {
    state_.key.setSensitiveData();
}

VEXPasswordEncryptor::VEXPasswordEncryptor(const VEXBuffer& password) : VEXPasswordEncryptor() {
    setPassword(password);
}

VEXPasswordEncryptor::VEXPasswordEncryptor(const VEXPasswordEncryptor& other) : state_(other.load()) {}

VEXPasswordEncryptor& VEXPasswordEncryptor::operator=(const VEXPasswordEncryptor& other) {
    store(other.load());
    return *this;
}

VEXPasswordEncryptor::~VEXPasswordEncryptor() = default;

void VEXPasswordEncryptor::setPassword(const VEXBuffer& password) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXPasswordEncryptor::setPassword()");
    if (password.empty())
        return;
    const VEXBuffer key = load().key;
    store({key, encrypt(password, key)});
}

VEXBuffer VEXPasswordEncryptor::getPassword() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXPasswordEncryptor::getPassword()");
    const State state = load();
    return state.encrypted.empty() ? VEXBuffer() : decrypt(state.encrypted, state.key);
}

VEXPasswordEncryptor::State VEXPasswordEncryptor::load() const {
    const std::lock_guard<VEXMutex> lock(mutex_);
    return state_;
}

void VEXPasswordEncryptor::store(const State& state) {
    const std::lock_guard<VEXMutex> lock(mutex_);
    state_ = state;
}
