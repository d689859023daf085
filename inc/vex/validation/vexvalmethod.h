#pragma once

#include <vex/http/vexhttpcrlclient.h>
#include <vex/http/vexocspclient.h>
#include <vex/store/vexdatasource.h>
#include <vex/validation/vexcontainers.h>

#include <array>

class VEXKRYAlgorithmFactory;

/// What a validator works with, and where it reports to.
class VEXVALMethod {
public:
    using Sources = VEXPrioritySet<VEXDataSource*, std::equal_to<VEXDataSource*>>;

    class OBJECT;
    class X509;
    class PKIX;
};

/// The part that all methods share. A method copies the lists of sources that it is given; the sources
/// themselves and the factory stay the caller's, and must outlive it.
class VEXVALMethod::OBJECT {
public:
    /// Carried for validators of the application's own. The native validator reads none of them.
    struct Options {
        std::array<bool, 10> flags{};
        std::array<int, 4> numbers{};
        VEXBuffer data;
        VEXString text;
    };

    /// A null list is an empty one, and a null factory the default.
    explicit OBJECT(const Sources* trustPoints, const VEXKRYAlgorithmFactory* factory = nullptr);
    /// The copy has duplicates of the clients.
    OBJECT(const OBJECT& other);
    OBJECT& operator=(const OBJECT&) = delete;
    virtual ~OBJECT();

    /// Append "[Class=]...[Issuer=]...[#=]...[Subject=]..." to the list of that name. Here and in the log,
    /// names are RFC 2253 text, the serial number is hex, and what cannot be read is left empty.
    virtual void addUnknownRevocationSubjectNames(const VEXASNx509Certificate& certificate);
    virtual void addUnknownRevocationSubjectNames_NOAIA(const VEXASNx509Certificate& certificate);

    /// Every line passes through here. Override it to have the log go elsewhere.
    virtual void appendLog(const VEXString& text);
    /// Appends the line "[time=]<seconds since 1970>[<name>=]<value>" with CR LF.
    virtual void log(const VEXString& name, const VEXString& value);
    /// The value is "[error=]...[info=]...[cert=][IssuerName=]...[Serial#=]...[SubjectName=]...".
    virtual void log(const VEXString& name, const VEXString& error, const VEXString& info,
                     const VEXASNx509Certificate& certificate);
    /// The value is "[error=]...[info=]...[data=]...".
    virtual void log(const VEXString& name, const VEXString& error, const VEXString& info,
                     const VEXString& data);

    VEX_ROOT_IDENTITY(VEXVALMethod::OBJECT)

    /// A copy of the same class, which is the caller's.
    virtual OBJECT* duplicate() const;

    const Sources& getTrustPointList() const { return trustPoints_; }
    const VEXKRYAlgorithmFactory& getKryAlgFactory() const { return *factory_; }

    /// For the application to set, to objects made with `new`. The method deletes them.
    VEXHttpCRLClient* crlClient = nullptr;
    VEXOcspClient* ocspClient = nullptr;
    Options options;

    // What validators report. The texts grow until the application clears them.
    VEXString unknownRevocationSubjectNames;        ///< certificates whose revocation status stayed open
    VEXString unknownRevocationSubjectNames_NOAIA;  ///< the same, for want of authority information access
    VEXString validationLog;

private:
    Sources trustPoints_;
    const VEXKRYAlgorithmFactory* factory_;
};

/// Adds the places to look for intermediate certificates and for CRLs.
class VEXVALMethod::X509 : public OBJECT {
public:
    X509(const Sources* trustPoints, const Sources* certificateSources, const Sources* crlSources,
         const VEXKRYAlgorithmFactory* factory = nullptr);
    X509(const X509&) = default;
    ~X509() override;

    VEX_IDENTITY(VEXVALMethod::X509, OBJECT)

    X509* duplicate() const override;

    const Sources& getCertDSList() const { return certificateSources_; }
    const Sources& getCrlDSList() const { return crlSources_; }

private:
    Sources certificateSources_;
    Sources crlSources_;
};

/// The same under a name of its own.
class VEXVALMethod::PKIX : public X509 {
public:
    PKIX(const Sources* trustPoints, const Sources* certificateSources, const Sources* crlSources,
         const VEXKRYAlgorithmFactory* factory = nullptr);
    PKIX(const PKIX&) = default;
    ~PKIX() override;

    VEX_IDENTITY(VEXVALMethod::PKIX, X509)

    PKIX* duplicate() const override;
};
