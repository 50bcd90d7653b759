/*
 * Pairs an X509Cert with its private key and hands each back on request, raising when either is
 * missing; toPkiKeyPair joins the certificate's SubjectPublicKeyInfo with the stored key, so both
 * must be set first.
 */
#include "orrin_private_x509_cert.h"

#include "orrin_error_codes.h"
#include "orrin_system.h"

namespace orrin {

PrivateX509Cert::PrivateX509Cert() = default;

PrivateX509Cert::~PrivateX509Cert() = default;

void PrivateX509Cert::setPrivateKey(CipherKeyPtr key)
{
    if (key.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    privateKey = key;
}

CipherKeyPtr PrivateX509Cert::getPrivateKey() const
{
    if (privateKey.isNull())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "No private key found.");
    return privateKey;
}

void PrivateX509Cert::setCert(const X509Cert& value)
{
    cert = value;
}

const X509Cert& PrivateX509Cert::getCert() const
{
    // An empty DER encoding counts as no certificate having been set.
    if (cert.getDer().isEmpty())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Certificate is not found.");
    return cert;
}

PkiKeyPair PrivateX509Cert::toPkiKeyPair() const
{
    const SubjectPublicKeyInfo& publicKey = getCert().getCertFields().getSubjectPublicKeyInfo();
    return PkiKeyPair(publicKey, getPrivateKey());
}

} // namespace orrin
