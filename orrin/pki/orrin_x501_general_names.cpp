/*
 * Holds a list of X501GeneralName entries and converts it to and from an ASN.1 SEQUENCE. fromBer
 * reads one name per element until the parser reports the end of the sequence. toDer joins each
 * name's DER in list order and wraps the result as a SEQUENCE.
 */
#include "orrin_x501_general_names.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

X501GeneralNames::X501GeneralNames() = default;

X501GeneralNames::X501GeneralNames(const X501GeneralNames& other) = default;

X501GeneralNames& X501GeneralNames::operator=(const X501GeneralNames& other) = default;

X501GeneralNames::~X501GeneralNames() = default;

void X501GeneralNames::addDirectoryName(const X501Dn& name)
{
    X501GeneralName general;
    general.setDirectoryName(name);
    add(general);
}

void X501GeneralNames::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.501 GeneralNames.", [&] {
        // The list is cleared first, so a reused object holds only the names from this input.
        clear();
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        while (!parser.eoc())
            add(X501GeneralName(parser));
        parser.leave(level);
    });
}

Bytes X501GeneralNames::toDer() const
{
    DerEncoder encoder;
    for (const X501GeneralName& name : getPayload())
        encoder.append(name.toDer());
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
