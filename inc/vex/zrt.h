#pragma once

// The whole public interface of libvex7zrt.so.

// runtime
#include <vex/runtime/vexasnbuffer.h>
#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexconststring.h>
#include <vex/runtime/vexerrors.h>
#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexidentity.h>
#include <vex/runtime/vexlibrarymanager.h>
#include <vex/runtime/vexmutex.h>
#include <vex/runtime/vexstring.h>
#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vexthread.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vextraceimpl.h>
#include <vex/runtime/vexurl.h>
#include <vex/runtime/vexutility.h>
#include <vex/runtime/vexwipe.h>
#include <vex/runtime/vexzrtglobal.h>

// asn1
#include <vex/asn1/vexasnany.h>
#include <vex/asn1/vexasnbitstring.h>
#include <vex/asn1/vexasncharstring.h>
#include <vex/asn1/vexasnchoice.h>
#include <vex/asn1/vexasncomposite.h>
#include <vex/asn1/vexasnconverters.h>
#include <vex/asn1/vexasnheader.h>
#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasniterator.h>
#include <vex/asn1/vexasnlist.h>
#include <vex/asn1/vexasnobject.h>
#include <vex/asn1/vexasnobjectcontainer.h>
#include <vex/asn1/vexasnobjectid.h>
#include <vex/asn1/vexasnoctets.h>
#include <vex/asn1/vexasnoctetstring.h>
#include <vex/asn1/vexasnoid.h>
#include <vex/asn1/vexasnprimitive.h>
#include <vex/asn1/vexasnreaders.h>
#include <vex/asn1/vexasnstatus.h>
#include <vex/asn1/vexasntagged.h>
#include <vex/asn1/vexasntime.h>
#include <vex/asn1/vexasnutcdatetime.h>
#include <vex/asn1/vexpointerlist.h>
#include <vex/asn1/vexvarianttime.h>

// x509
#include <vex/x509/vexasnalgorithmid.h>
#include <vex/x509/vexasnava.h>
#include <vex/x509/vexasncertificatelist.h>
#include <vex/x509/vexasndistributionpoint.h>
#include <vex/x509/vexasnextensionvalues.h>
#include <vex/x509/vexasngeneralname.h>
#include <vex/x509/vexasnlabelstring.h>
#include <vex/x509/vexasnmaskbits.h>
#include <vex/x509/vexasnnametext.h>
#include <vex/x509/vexasnpolicyinformation.h>
#include <vex/x509/vexasnreadoctets.h>
#include <vex/x509/vexasnutility.h>
#include <vex/x509/vexasnx500name.h>
#include <vex/x509/vexasnx509certificate.h>
#include <vex/x509/vexasnx509extension.h>

// keys
#include <vex/keys/vexasnattribute.h>
#include <vex/keys/vexasncertificationrequest.h>
#include <vex/keys/vexasndigestinfo.h>
#include <vex/keys/vexasnkeyrecord.h>
#include <vex/keys/vexasnprivatekeyinfo.h>
#include <vex/keys/vexasnrsakey.h>
#include <vex/keys/vexasntokenkeyrecord.h>

// crypto
#include <vex/crypto/vexkryalgorithm.h>
#include <vex/crypto/vexkryalgorithmfactory.h>
#include <vex/crypto/vexkryattachinfo.h>
#include <vex/crypto/vexkrycompositealgorithmfactory.h>
#include <vex/crypto/vexkryexception.h>
#include <vex/crypto/vexkrykey.h>
#include <vex/crypto/vexkrymethods.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/crypto/vexredezodskryalgorithm.h>
#include <vex/crypto/vexredezodskryalgorithmfactory.h>
#include <vex/crypto/vexredezodskryutility.h>

// pkcs
#include <vex/pkcs/vexasncontentinfo.h>
#include <vex/pkcs/vexasncontenttypes.h>
#include <vex/pkcs/vexasnp12blob.h>
#include <vex/pkcs/vexasnpfx.h>
#include <vex/pkcs/vexasnpkcs7.h>
#include <vex/pkcs/vexasnsafebag.h>
#include <vex/pkcs/vexasnsigneddata.h>
#include <vex/pkcs/vexasnsigneddatabase.h>

// store
#include <vex/store/vexcertitem.h>
#include <vex/store/vexcrlitem.h>
#include <vex/store/vexdatasource.h>
#include <vex/store/vexdatastore.h>
#include <vex/store/vexforwardingdatasource.h>
#include <vex/store/vexforwardingdatastore.h>
#include <vex/store/vexkeycertitem.h>
#include <vex/store/vexkeycertreqitem.h>
#include <vex/store/vexkeyitem.h>
#include <vex/store/vexpasswordencryptor.h>
#include <vex/store/vexreserved.h>
#include <vex/store/vexstoreitem.h>
#include <vex/store/vexstoreiterator.h>

// store/keydb
#include <vex/store/keydb/vexdbconnectinfo.h>
#include <vex/store/keydb/vexdbdatasource.h>
#include <vex/store/keydb/vexdbdatastore.h>
#include <vex/store/keydb/vexdbexception.h>
#include <vex/store/keydb/vexdbmanager.h>
#include <vex/store/keydb/vexdbutility.h>

// store/memory
#include <vex/store/memory/vexmemorydatasource.h>

// store/token
#include <vex/store/token/vexpkcs11datasource.h>
#include <vex/store/token/vexpkcs11exception.h>
#include <vex/store/token/vexpkcs11manager.h>
#include <vex/store/token/vexslotdatastore.h>
#include <vex/store/token/vexslotmanager.h>

// store/csp
#include <vex/store/csp/vexcapidatasource.h>
#include <vex/store/csp/vexcapiexception.h>
#include <vex/store/csp/vexcapimanager.h>
#include <vex/store/csp/vexcspdatastore.h>
#include <vex/store/csp/vexcspmanager.h>

// store/directory
#include <vex/store/directory/vexdirconnectinfo.h>
#include <vex/store/directory/vexdirexception.h>
#include <vex/store/directory/vexdirmanager.h>

// http
#include <vex/http/vexhttpchannel.h>
#include <vex/http/vexhttpclient.h>
#include <vex/http/vexhttpcrlclient.h>
#include <vex/http/vexocspclient.h>

// validation
#include <vex/validation/vexcontainers.h>
#include <vex/validation/vexcrlcache.h>
#include <vex/validation/vexcrlcachemanager.h>
#include <vex/validation/vexvalidator.h>
#include <vex/validation/vexvalmanager.h>
#include <vex/validation/vexvalmethod.h>
