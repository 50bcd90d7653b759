/*
 * Reads and writes a subject key identifier value, which is a single OCTET STRING. fromBer keeps
 * its contents in keyIdentifier, and toDer writes them back under TAG_OCTET_STRING.
 */
#include "orrin_x509_subject_key_id_value.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

X509SubjectKeyIdValue::X509SubjectKeyIdValue() = default;

X509SubjectKeyIdValue::X509SubjectKeyIdValue(const cbytes& der)
{
    fromBer(der);
}

X509SubjectKeyIdValue::~X509SubjectKeyIdValue() = default;

void X509SubjectKeyIdValue::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.509 subject key identifier extension.",
                  [&] { keyIdentifier = parser.readOctetString(TAG_OCTET_STRING); });
}

Bytes X509SubjectKeyIdValue::toDer() const
{
    return DerEncoder().addOctetString(keyIdentifier, TAG_OCTET_STRING).getBytes();
}

} // namespace orrin
