#pragma once

// The algorithm interfaces that take their data whole or in stages, over an engine with three members:
//
//     void start();
//     void update(const VEXASNCBuffer& chunk);
//     VEXBuffer finish();    // for a verification: bool finish(const VEXASNCBuffer& signature)
//
// The arguments of the constructor go to the engine. An engine is started before its first update and again
// after each finish, whether or not the caller calls Init.

#include <vex/crypto/vexkryalgorithm.h>

#include <utility>

namespace staged {

template <class Interface, class Engine>
class Stages : public Interface {
public:
    template <class... Arguments>
    explicit Stages(Arguments&&... arguments) : engine_(std::forward<Arguments>(arguments)...) {}

protected:
    void start() {
        started_ = false;
        engine_.start();
        started_ = true;
    }
    void update(const VEXASNCBuffer& chunk) { startedEngine().update(chunk); }

    template <class... Signature>
    auto finish(const Signature&... signature) {
        Engine& engine = startedEngine();
        started_ = false;
        return engine.finish(signature...);
    }

    template <class... Signature>
    auto whole(const VEXASNCBuffer& data, const Signature&... signature) {
        start();
        update(data);
        return finish(signature...);
    }

private:
    Engine& startedEngine() {
        if (!started_)
            start();
        return engine_;
    }

    Engine engine_;
    bool started_ = false;
};

#define VEX_DEFINE_STAGED(Name, Interface, verb)                                               \
    template <class Engine>                                                                    \
    class Name : public Stages<Interface, Engine> {                                            \
    public:                                                                                    \
        using Stages<Interface, Engine>::Stages;                                               \
        VEXBuffer verb##Data(const VEXASNCBuffer& data) override { return this->whole(data); } \
        void verb##DataInit() override { this->start(); }                                      \
        void verb##DataUpdate(const VEXASNCBuffer& chunk) override { this->update(chunk); }    \
        VEXBuffer verb##DataFinal() override { return this->finish(); }                        \
    }

class EncryptionWithoutParameters : public VEXKRYEncryptionAlgorithm {
public:
    const VEXBuffer* getParameters() override { return nullptr; }
};

VEX_DEFINE_STAGED(Digest, VEXKRYDigestAlgorithm, digest);
VEX_DEFINE_STAGED(Signature, VEXKRYSignatureAlgorithm, sign);
VEX_DEFINE_STAGED(Encryption, EncryptionWithoutParameters, encrypt);
VEX_DEFINE_STAGED(Decryption, VEXKRYDecryptionAlgorithm, decrypt);
VEX_DEFINE_STAGED(Encode, VEXKRYEncodeAlgorithm, encode);
VEX_DEFINE_STAGED(Decode, VEXKRYDecodeAlgorithm, decode);
#undef VEX_DEFINE_STAGED

template <class Engine>
class Verification : public Stages<VEXKRYVerificationAlgorithm, Engine> {
public:
    using Stages<VEXKRYVerificationAlgorithm, Engine>::Stages;
    bool verifyData(const VEXASNCBuffer& data, const VEXASNCBuffer& signature) override {
        return this->whole(data, signature);
    }
    void verifyDataInit() override { this->start(); }
    void verifyDataUpdate(const VEXASNCBuffer& chunk) override { this->update(chunk); }
    bool verifyDataFinal(const VEXASNCBuffer& signature) override { return this->finish(signature); }
};

/// The base of an engine that needs all its data at once, and adds only `finish`.
class Gathering {
public:
    void start() { data_.clear(); }
    void update(const VEXASNCBuffer& chunk) { data_.append(chunk); }

protected:
    const VEXASNCBuffer& gathered() const { return data_; }

private:
    VEXASNBuffer data_{VEXASN_SECURE};
};

}  // namespace staged
