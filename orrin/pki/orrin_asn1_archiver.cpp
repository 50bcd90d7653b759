/*
 * fromBer runs a parser over the whole buffer, decodes through the parser overload and then calls
 * terminate. toBer returns the DER encoding unchanged.
 */
#include "orrin_asn1_archiver.h"

namespace orrin {

Asn1Archiver::~Asn1Archiver() = default;

void Asn1Archiver::fromBer(const cbytes& der)
{
    Asn1Parser parser(der);
    fromBer(parser);
    parser.terminate();
}

Bytes Asn1Archiver::toBer() const
{
    return toDer();
}

} // namespace orrin
