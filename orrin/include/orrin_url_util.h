#ifndef ORRIN_URL_UTIL_H
#define ORRIN_URL_UTIL_H

#include "orrin_bytes.h"
#include "orrin_cbytes.h"

namespace orrin {

// URL-encoded payload text.
class UrlUtil {
public:
    // Percent-decoding in mode 0 ('+' stays '+'); errors as
    // UrlEncodingEngine::decode.
    static Bytes decode(const cbytes& text);
};

} // namespace orrin

#endif
