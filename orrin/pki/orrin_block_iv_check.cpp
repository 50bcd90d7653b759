/*
 * Checks that an initial vector is exactly eight octets, raising INVALID_ARGUMENT otherwise, and
 * returns it.
 */
#include "orrin_block_iv_check.h"

#include "orrin_error_codes.h"
#include "orrin_system.h"

namespace orrin {

const Bytes& requireEightOctetIv(const Bytes& iv)
{
    if (iv.length() != 8)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Initial vector is not 8 bytes.");
    return iv;
}

} // namespace orrin
