#include <vex/keys/vexasncertificationrequest.h>

VEXASNCertificationRequestInfo::VEXASNCertificationRequestInfo(VEXASNSecurityType /*security*/) {
    register_children({&version, &subject, &subjectPKInfo, &attributes});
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
