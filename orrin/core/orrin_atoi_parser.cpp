/*
 * Parses integers from char text, given as a span or zero-terminated, under option flags. scan
 * walks leading spaces, sign, base prefix, digits and trailing spaces, handing each digit to a
 * handler's init, addDigit and finish functions, which build the value in a 32- or 64-bit state
 * and report range errors. parseGeneric turns the scan's outcome into a stop pointer, a null
 * return or a raised error. parseInt, parseUint and parseInt64 pick the primitive handlers and,
 * through store, report the stop position in *end and 0 on failure.
 */
#include "orrin_atoi_parser.h"

#include <cctype>
#include <cstring>

#include "orrin_atoi_defs.h"
#include "orrin_system.h"

namespace orrin {

namespace {

using Parser = AtoiParser<char>;

// Outcome of one scan: where it stopped (null: not a number) and whether
// the accumulator reported a range error.
struct ScanResult {
    // Position after the last consumed character, past any trailing spaces that were skipped.
    const char* next;
    bool rangeError;
    // The sign character seen, 0 when there was none; it picks the underflow or the overflow
    // message.
    char sign;
};

// The text is either the span [text, end) or, with end null, zero-terminated.
class Cursor {
public:
    Cursor(const char* text, const char* end) : p(text), end(end) {}
    bool atEnd(const char* at) const { return end != nullptr ? at >= end : *at == 0; }
    bool atEnd() const { return atEnd(p); }
    uint32_t digit() const { return AtoiDefs::TBL_C2N[static_cast<unsigned char>(*p)]; }
    bool isSpace() const
    {
        unsigned char c = static_cast<unsigned char>(*p);
        // Only ASCII bytes are tested, so bytes of multibyte UTF-8 sequences never count as space.
        return c < 0x80 && std::isspace(c) != 0;
    }
    void skipSpaces()
    {
        while (!atEnd() && isSpace())
            ++p;
    }
    // "0x" or "0X" at the cursor.
    bool atHexPrefix() const { return *p == '0' && !atEnd(p + 1) && (p[1] == 'x' || p[1] == 'X'); }

    const char* p;
    const char* end;
};

template <typename S>
ScanResult scan(S* state, const AtoiHandler::Funcs<S>* funcs, const char* text, const char* end, uint32_t base,
                uint32_t flags)
{
    // The state is zeroed first, so every failure leaves value 0.
    const ScanResult fail = {nullptr, false, 0};
    state->flags = 0;
    state->value = 0;
    // Base 0 takes the base from the text; 2 to 36 are used as given.
    if (text == nullptr || base == 1 || base > 36)
        return fail;
    Cursor c(text, end);
    if ((flags & Parser::LEADING_SPACE) != 0)
        c.skipSpaces();
    if (c.atEnd())
        return fail;
    AtoiHandler::Attribute attribute = {0, base};
    // A sign refused by NO_MINUS or NO_PLUS fails, and a sign with nothing after it is not a
    // number.
    if (*c.p == '-' || *c.p == '+') {
        if ((*c.p == '-' && (flags & Parser::NO_MINUS) != 0) || (*c.p == '+' && (flags & Parser::NO_PLUS) != 0))
            return fail;
        attribute.sign = *c.p++;
        if (c.atEnd())
            return fail;
    }
    // With base 0, a "0x" or "0X" prefix selects 16, a leading 0 selects 8 and anything else 10;
    // attribute.base is updated so the handler multiplies by the chosen base.
    if (base == 16 && (flags & Parser::HEX_PREFIX) != 0 && c.atHexPrefix()) {
        c.p += 2;
    } else if (base == 0) {
        if (c.atHexPrefix()) {
            base = 16;
            c.p += 2;
        } else if (*c.p == '0') {
            base = 8;
            ++c.p;
            // A zero not followed by a letter or digit is the number 0.
            if (c.atEnd() || c.digit() == 0xFF)
                --c.p;
        } else {
            base = 10;
        }
        attribute.base = base;
    }
    // At least one digit valid in the base is required after the sign and prefix.
    if (c.atEnd() || c.digit() >= base)
        return fail;
    uint32_t first = c.digit();
    // An unsigned handler refuses a '-' sign here; the digits are still consumed, none is added
    // and value stays 0.
    bool rangeError = !funcs->init(state, &attribute, first);
    ++c.p;
    // Without LEADING_ZEROS a 0 followed by another digit fails, while a lone 0 passes.
    if (first == 0 && (flags & Parser::LEADING_ZEROS) == 0 && !c.atEnd() && c.digit() < base)
        return fail;
    for (; !c.atEnd(); ++c.p) {
        uint32_t digit = c.digit();
        if (digit >= base)
            break;
        // After a range error the remaining digits are still consumed, so next points past the
        // whole number.
        if (!rangeError && !funcs->addDigit(state, &attribute, digit))
            rangeError = true;
    }
    // finish runs even after a range error, so the signed handlers clamp the value to the type's
    // limit.
    if (!funcs->finish(state))
        rangeError = true;
    if ((flags & Parser::TRAILING_SPACE) != 0)
        c.skipSpaces();
    // WHOLE requires the scan to reach the end of the span or the terminating zero.
    if ((flags & Parser::WHOLE) != 0 && !c.atEnd())
        return fail;
    return ScanResult{c.p, rangeError, attribute.sign};
}

// The quoted start of a text in raised messages: at most 32 characters.
int quotedLength(const char* text, const char* end)
{
    // Message text is cut at 32 characters; strnlen stops there in zero-terminated text.
    if (text == nullptr)
        return 0;
    if (end != nullptr)
        return end - text < 32 ? static_cast<int>(end - text) : 32;
    return static_cast<int>(strnlen(text, 32));
}

template <typename S>
const char* parseGeneric(S* state, const AtoiHandler::Funcs<S>* funcs, const char* text, const char* end,
                         uint32_t base, uint32_t flags)
{
    ScanResult r = scan(state, funcs, text, end, base, flags);
    bool raise = (flags & Parser::RAISE) != 0;
    // A null text is quoted as an empty string of length 0.
    const char* quoted = text != nullptr ? text : "";
    if (r.next == nullptr) {
        if (raise)
            ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "Invalid numeric format at %.*s.", quotedLength(text, end), quoted);
        return nullptr;
    }
    // With CLAMP a range error still returns the stop position, leaving the clamped value in the
    // state.
    if (r.rangeError && (flags & Parser::CLAMP) == 0) {
        if (raise) {
            // The sign chooses the code: '-' reports BELOW_LIMIT, anything else ABOVE_LIMIT.
            if (r.sign == '-')
                ORRIN_RAISEF(ErrorCode::BELOW_LIMIT, "Integer underflow at %.*s", quotedLength(text, end), quoted);
            ORRIN_RAISEF(ErrorCode::ABOVE_LIMIT, "Integer overflow at %.*s", quotedLength(text, end), quoted);
        }
        return nullptr;
    }
    return r.next;
}

template <typename T>
T store(const char** end, const char* next, T value)
{
    // A failed parse returns 0 and sets *end to null.
    if (end != nullptr)
        *end = next;
    return next == nullptr ? 0 : value;
}

} // namespace

const char* Parser::parse(AtoiHandler::State32* state, const AtoiHandler::Funcs<AtoiHandler::State32>* funcs,
                          const char* text, const char* end, uint32_t base, uint32_t flags)
{
    return parseGeneric(state, funcs, text, end, base, flags);
}

const char* Parser::parse(AtoiHandler::State64* state, const AtoiHandler::Funcs<AtoiHandler::State64>* funcs,
                          const char* text, const char* end, uint32_t base, uint32_t flags)
{
    return parseGeneric(state, funcs, text, end, base, flags);
}

int32_t Parser::parseInt(const char* text, uint32_t len, const char** end, uint32_t base, uint32_t flags)
{
    AtoiHandler::State32 state;
    // A range error is not reported here: the signed handler's clamped value comes back with the
    // stop position, so "2147483648" gives 2147483647 with *end past the digits.
    ScanResult r = scan(&state, &PrimitiveAtoiHandler::IntFuncs, text, text != nullptr ? text + len : nullptr, base,
                        flags);
    return store(end, r.next, static_cast<int32_t>(state.value));
}

int32_t Parser::parseInt(const cstring& text, const char** end, uint32_t base, uint32_t flags)
{
    return parseInt(text.data, text.length, end, base, flags);
}

uint32_t Parser::parseUint(const char* text, uint32_t len, const char** end, uint32_t base, uint32_t flags)
{
    AtoiHandler::State32 state;
    ScanResult r = scan(&state, &PrimitiveAtoiHandler::UintFuncs, text, text != nullptr ? text + len : nullptr,
                        base, flags);
    // Without CLAMP a range error drops the stop position, so "4294967296" gives 0 and a null
    // *end; a '-' sign fails the same way.
    const char* next = r.rangeError && (flags & CLAMP) == 0 ? nullptr : r.next;
    return store(end, next, state.value);
}

uint32_t Parser::parseUint(const cstring& text, const char** end, uint32_t base, uint32_t flags)
{
    return parseUint(text.data, text.length, end, base, flags);
}

uint32_t Parser::parseUint(const char* text, const char** end, uint32_t base, uint32_t flags)
{
    AtoiHandler::State32 state;
    // This overload keeps the stop position on a range error: an overflow returns all ones,
    // 4294967295, and a '-' sign returns 0, each with *end past the digits.
    ScanResult r = scan(&state, &PrimitiveAtoiHandler::UintFuncs, text, nullptr, base, flags);
    return store(end, r.next, state.value);
}

int64_t Parser::parseInt64(const char* text, uint32_t len, const char** end, uint32_t base, uint32_t flags)
{
    AtoiHandler::State64 state;
    // CLAMP is forced and RAISE cleared, so this never raises and an overflow returns the limit,
    // INT64_MAX or INT64_MIN.
    const char* next = parse(&state, &PrimitiveAtoiHandler::Int64Funcs, text, text != nullptr ? text + len : nullptr,
                             base, (flags | CLAMP) & ~RAISE);
    return store(end, next, static_cast<int64_t>(state.value));
}

int64_t Parser::parseInt64(const cstring& text, const char** end, uint32_t base, uint32_t flags)
{
    return parseInt64(text.data, text.length, end, base, flags);
}

} // namespace orrin
