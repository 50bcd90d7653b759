/*
 * Exposes the extension request identifier's content octets as a view over a static array.
 */
#include "orrin_pkcs9_type.h"

#include <cstdint>

namespace orrin {

namespace {

const uint8_t OID_EXTENSION_REQUEST[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x0E};

} // namespace

const cbytes Pkcs9Type::EXTENSION_REQUEST(OID_EXTENSION_REQUEST, sizeof OID_EXTENSION_REQUEST);

} // namespace orrin
