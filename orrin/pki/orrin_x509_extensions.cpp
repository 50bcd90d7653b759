/*
 * Holds a certificate's extensions in the order read and converts them to and from a SEQUENCE of
 * extension elements. fromBer clears the list, then reads one X509Extension per element until the
 * sequence ends. select returns a new collection holding copies of the extensions whose OID equals
 * the given one, in their original order; it is empty when nothing matches.
 */
#include "orrin_x509_extensions.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

X509Extensions::X509Extensions() = default;

X509Extensions::X509Extensions(const X509Extensions& other) = default;

X509Extensions& X509Extensions::operator=(const X509Extensions& other) = default;

X509Extensions::~X509Extensions() = default;

X509Extensions X509Extensions::select(const cbytes& extnId) const
{
    X509Extensions selected;
    for (const X509Extension& extension : getPayload())
        if (extension.getExtnId() == extnId)
            selected.add(extension);
    return selected;
}

void X509Extensions::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.509 extensions.", [&] {
        clear();
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        while (!parser.eoc())
            add(X509Extension(parser));
        parser.leave(level);
    });
}

Bytes X509Extensions::toDer() const
{
    DerEncoder encoder;
    for (const X509Extension& extension : getPayload())
        encoder.append(extension.toDer());
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
