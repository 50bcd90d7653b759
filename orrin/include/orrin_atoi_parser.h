#ifndef ORRIN_ATOI_PARSER_H
#define ORRIN_ATOI_PARSER_H

#include <cstdint>

#include "orrin_atoi_handler.h"
#include "orrin_cstring.h"

namespace orrin {

// The one integer scanner every text-to-number conversion of the library
// goes through. Scanning (signs, base prefixes, digits, spaces) is separate
// from the arithmetic, which a PrimitiveAtoiHandler table does for the
// target type.
//
// Every entry point stores through `end` (when not null) the position after
// the number (after trailing white space with TRAILING_SPACE), or null when
// the text is not a number; the value is meaningful only with a non-null
// end. A null text gives a null end and 0. Base 0 chooses the base from the
// text: "0x"/"0X" 16, another leading 0 8, else 10; a base of 1 or above 36
// fails. White space means the bytes below 0x80 that isspace accepts.
template <typename T>
class AtoiParser;

template <>
class AtoiParser<char> {
public:
    static constexpr uint32_t NO_MINUS = 0x1;         // a '-' sign is a syntax error
    static constexpr uint32_t NO_PLUS = 0x2;          // a '+' sign is a syntax error
    static constexpr uint32_t LEADING_SPACE = 0x4;    // skip white space before the number
    static constexpr uint32_t TRAILING_SPACE = 0x8;   // skip white space after the digits
    static constexpr uint32_t LEADING_ZEROS = 0x10;   // allow 0 followed by more digits
    static constexpr uint32_t HEX_PREFIX = 0x20;      // base 16: skip a "0x"/"0X" prefix
    static constexpr uint32_t CLAMP = 0x40;           // range errors return the clamped value as success
    static constexpr uint32_t WHOLE = 0x80;           // the text must be consumed to its end
    static constexpr uint32_t RAISE = 0x100;          // generic parse: raise instead of a null result

    // The generic entry point over [text, end) (end null: up to the
    // terminating zero) with any accumulator table; returns the position
    // after the number or null. With RAISE, errors are raised instead:
    // ErrorCode::MALFORMED_TEXT "Invalid numeric format at %.*s.", ErrorCode::ABOVE_LIMIT "Integer overflow
    // at ..." or, after a '-' sign, ErrorCode::BELOW_LIMIT "Integer underflow at ...",
    // quoting the first 32 characters of the text.
    static const char* parse(AtoiHandler::State32* state, const AtoiHandler::Funcs<AtoiHandler::State32>* funcs,
                             const char* text, const char* end, uint32_t base, uint32_t flags);
    static const char* parse(AtoiHandler::State64* state, const AtoiHandler::Funcs<AtoiHandler::State64>* funcs,
                             const char* text, const char* end, uint32_t base, uint32_t flags);

    // Signed 32-bit; range errors always clamp to the limits and succeed
    // (CLAMP and RAISE play no part).
    static int32_t parseInt(const char* text, uint32_t len, const char** end, uint32_t base, uint32_t flags);
    static int32_t parseInt(const cstring& text, const char** end, uint32_t base, uint32_t flags);
    // Unsigned 32-bit; a '-' sign or a value above 4294967295 fails unless
    // CLAMP, which returns 0 and 4294967295.
    static uint32_t parseUint(const char* text, uint32_t len, const char** end, uint32_t base, uint32_t flags);
    static uint32_t parseUint(const cstring& text, const char** end, uint32_t base, uint32_t flags);
    // The same over a zero-terminated text, but range errors never fail: a
    // '-' sign gives 0 (its digits consumed), a too large value 4294967295.
    static uint32_t parseUint(const char* text, const char** end, uint32_t base, uint32_t flags);
    // Signed 64-bit; range errors always clamp to the 64-bit limits and
    // nothing is raised.
    static int64_t parseInt64(const char* text, uint32_t len, const char** end, uint32_t base, uint32_t flags);
    static int64_t parseInt64(const cstring& text, const char** end, uint32_t base, uint32_t flags);
};

} // namespace orrin

#endif
