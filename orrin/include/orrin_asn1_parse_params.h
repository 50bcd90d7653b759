#ifndef ORRIN_ASN1_PARSE_PARAMS_H
#define ORRIN_ASN1_PARSE_PARAMS_H

#include "orrin_bytes.h"

#include <cstdint>

namespace orrin {

// One constructed element a parse context has entered and not yet left: its
// identifier octets, its value length (0xFFFFFFFF for an indefinite length),
// the length of its header and the octets of its contents taken so far. A
// fresh entry is empty with zeros.
struct Asn1ParseParams {
    Bytes tagOctets;
    uint32_t length = 0;
    uint32_t headerLength = 0;
    uint32_t consumed = 0;
};

} // namespace orrin

#endif
