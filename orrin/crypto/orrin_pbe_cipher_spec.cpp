/*
 * Holds a PBE cipher's derived key and marks its own copy secure.
 */
#include "orrin_pbe_cipher_spec.h"

namespace orrin {

void PbeCipherSpec::setKey(const Bytes& value)
{
    key = value;
    key.setSecure(true);
}

} // namespace orrin
