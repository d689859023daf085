/*
 * Models a PKCS #10 certification request and the signed public key with challenge. The signature
 * of a request covers the encoding of its info, so the info keeps the octets it was read from and
 * can write them back unchanged. Changes to the info drop those octets, after which it is written
 * from its members.
 */
#include <vex/keys/vexasncertificationrequest.h>

// The security argument is ignored, so the base starts in its default mode whatever the caller
// passes.
VEXASNCertificationRequestInfo::VEXASNCertificationRequestInfo(VEXASNSecurityType /*security*/) {
    register_children({&version, &subject, &subjectPKInfo, &attributes});
}

// The helper drives the read: readMembers does the ordinary parse, and keep stores the element's
// octets under the current security mode.
int VEXASNCertificationRequestInfo::read(VEXASNCBuffer& in) {
    const auto readMembers = [this](VEXASNCBuffer& from) { return VEXASNSequence::read(from); };
    const auto keep = [this](const VEXASNCBuffer& element) { readOctets_.keep(element, get_security()); };
    return readOctets_.read(in, readMembers, keep);
}

// Offers two ways to write, from the members or as read, and readOctets_ picks one. Encoding the
// members anew could give other bytes than those that were signed.
int VEXASNCertificationRequestInfo::write(VEXASNBuffer& out) const {
    const auto members = [this](VEXASNBuffer& to) { return VEXASNSequence::write(to); };
    const auto asRead = [this](VEXASNBuffer& to) {
        return readOctets_.writeAsRead(to, VEXASNReadOctets::noPart);
    };
    return readOctets_.write<VEXASNCertificationRequestInfo>(out, *this, nullptr, members, asRead);
}

// Every change below the info reaches it here, as does every new read.
void VEXASNCertificationRequestInfo::invalidate_encoding() const {
    readOctets_.forget();
    VEXASNSequence::invalidate_encoding();
}

// A caller who sets the mode asks for the values to be written in it.
void VEXASNCertificationRequestInfo::set_bug56mode(bool on) {
    readOctets_.rewrite();
    VEXASNSequence::set_bug56mode(on);
}

void VEXASNCertificationRequestInfo::note_part(PartNotice notice) {
    readOctets_.note(notice);
    VEXASNSequence::note_part(notice);
}

VEXASNCertificationRequest::VEXASNCertificationRequest(VEXASNSecurityType /*security*/) {
    register_children({&certificationRequestInfo, &signatureAlgorithm, &signature});
}

VEXASNPublicKeyAndChallenge::VEXASNPublicKeyAndChallenge(VEXASNSecurityType security)
    : VEXASNSequence(security) {
    register_children({&spki, &challenge});
}

VEXASNSignedPublicKeyAndChallenge::VEXASNSignedPublicKeyAndChallenge(VEXASNSecurityType security)
    : VEXASNSequence(security) {
    register_children({&publicKeyAndChallenge, &signatureAlgorithm, &signature});
}
