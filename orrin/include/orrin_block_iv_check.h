#ifndef ORRIN_BLOCK_IV_CHECK_H
#define ORRIN_BLOCK_IV_CHECK_H

#include "orrin_bytes.h"

namespace orrin {

// The IV of a cipher with 8-octet blocks (DES, triple DES, RC2): returns it,
// or raises ErrorCode::INVALID_ARGUMENT "Initial vector is not 8 bytes.".
const Bytes& requireEightOctetIv(const Bytes& iv);

} // namespace orrin

#endif
