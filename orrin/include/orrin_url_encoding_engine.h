#ifndef ORRIN_URL_ENCODING_ENGINE_H
#define ORRIN_URL_ENCODING_ENGINE_H

#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_cstring.h"

#include <cstdint>

namespace orrin {

// Percent-decoding of URL-encoded text. The mode decides only what '+'
// means: a space in mode 2 (form data), itself in modes 0 and 1.
class UrlEncodingEngine {
public:
    enum MODE : uint32_t {
        MODE_0 = 0,
        MODE_1 = 1,
        MODE_FORM = 2,
    };

    // Mode 0.
    UrlEncodingEngine();
    virtual ~UrlEncodingEngine();

    // Modes 0, 1 and 2; any other raises ErrorCode::ARGUMENT_REQUIRED "Invalid URL encoding mode: %u.".
    void setMode(MODE mode);
    MODE getMode() const { return mode; }

    // "%hh" (either case) becomes the byte hh; every other byte is copied.
    // A '%' without two following bytes raises ErrorCode::MALFORMED_DATA "Invalid url encode
    // format."; two bytes that are not hex digits raise ErrorCode::MALFORMED_DATA "Invalid url
    // encode format: %%%s." with them.
    Bytes decode(const cbytes& text) const;
    Bytes decode(const cstring& text) const;

private:
    MODE mode;
};

} // namespace orrin

#endif
