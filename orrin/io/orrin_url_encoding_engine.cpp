/*
 * Decodes percent-encoded text into bytes: each %XY pair becomes the byte with hex value XY, and
 * in MODE_FORM each '+' becomes a space. The engine holds only its mode, so one instance can
 * decode many times. The cstring overload reads its characters as bytes and takes the same path.
 */
#include "orrin_url_encoding_engine.h"

#include "orrin_byte_cursor.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// The value of a hex digit, or 16 for any other byte.
uint32_t digitValue(uint8_t ch)
{
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return 16;
}

} // namespace

UrlEncodingEngine::UrlEncodingEngine() : mode(MODE_0) {}

UrlEncodingEngine::~UrlEncodingEngine() = default;

void UrlEncodingEngine::setMode(MODE newMode)
{
    // Any value above MODE_FORM is rejected before it is stored, so the current mode stays
    // unchanged.
    if (uint32_t(newMode) > MODE_FORM) {
        ORRIN_RAISEF(ErrorCode::ARGUMENT_REQUIRED, "Invalid URL encoding mode: %u.", uint32_t(newMode));
    }
    mode = newMode;
}

Bytes UrlEncodingEngine::decode(const cbytes& text) const
{
    if (text.data == nullptr && text.length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    Bytes result;
    // Decoding never lengthens the text.
    bytes area = result.getWritable(text.length);
    uint32_t written = 0;
    ByteCursor cursor(text.data, text.length);
    uint8_t ch = 0;
    while (cursor.take(&ch)) {
        if (ch == '%') {
            uint8_t high = 0;
            uint8_t low = 0;
            // A '%' needs two more bytes, so text ending in "%" or "%4" raises rather than passing
            // the fragment through.
            if (!cursor.take(&high) || !cursor.take(&low)) {
                ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid url encode format.");
            }
            uint32_t h = digitValue(high);
            uint32_t l = digitValue(low);
            if (h > 15 || l > 15) {
                char pair[3] = {char(high), char(low), 0};
                ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid url encode format: %%%s.", pair);
            }
            // Example: "%2F" gives h=2 and l=15, so (2<<4)|15 = 47, the byte '/'. Upper- and
            // lower-case hex digits decode alike.
            ch = uint8_t((h << 4) | l);
        } else if (ch == '+' && mode == MODE_FORM) {
            ch = ' ';
        }
        area.data[written++] = ch;
    }
    // written never exceeds text.length, because each plain byte or three-byte escape yields one
    // byte; fix trims the result to that count.
    result.fix(written);
    return result;
}

Bytes UrlEncodingEngine::decode(const cstring& text) const
{
    return decode(cbytes(reinterpret_cast<const uint8_t*>(text.data), text.length));
}

} // namespace orrin
