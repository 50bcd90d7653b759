/*
 * Keeps a certificate's DER and the signed fields decoded from it. The constructor copies the
 * bytes into der and parses that member rather than the argument.
 */
#include "orrin_x509_cert.h"

namespace orrin {

X509Cert::X509Cert() = default;

X509Cert::X509Cert(const Bytes& der) : der(der)
{
    signedCertFields.fromBer(static_cast<cbytes>(this->der));
}

X509Cert::X509Cert(const X509Cert& other) = default;

X509Cert& X509Cert::operator=(const X509Cert& other) = default;

X509Cert::~X509Cert() = default;

} // namespace orrin
