#ifndef ORRIN_ATOI_HANDLER_H
#define ORRIN_ATOI_HANDLER_H

#include <cstdint>

namespace orrin {

// What the integer scanner tells the accumulator of a target type, and the
// accumulator's state. The scanner (AtoiParser) deals with signs, prefixes,
// digits and spaces; the accumulator does the arithmetic and detects range
// errors, so one scanner serves every integer width.
class AtoiHandler {
public:
    static constexpr uint8_t NEGATIVE = 0x1;
    static constexpr uint8_t RANGE_ERROR = 0x2;

    struct Attribute {
        char sign;     // '-', '+' or 0 when none was written
        uint32_t base; // 2 to 36
    };

    // While digits arrive the value holds the magnitude; finish turns it
    // into the target's value (the signed targets keep their two's
    // complement bits in the unsigned field).
    struct State32 {
        uint8_t flags;
        uint32_t value;
    };
    struct State64 {
        uint8_t flags;
        uint64_t value;
    };

    // init (state, attribute, first digit), addDigit (state, attribute,
    // digit), finish (state): each false on a range error.
    template <typename S>
    struct Funcs {
        bool (*init)(S* state, const Attribute* attribute, uint32_t digit);
        bool (*addDigit)(S* state, const Attribute* attribute, uint32_t digit);
        bool (*finish)(S* state);
    };
};

// The accumulator tables of the four primitive targets.
class PrimitiveAtoiHandler {
public:
    // Signed 32-bit: magnitude up to 2147483648 when negative, 2147483647
    // otherwise; beyond, the limit with the range error.
    static const AtoiHandler::Funcs<AtoiHandler::State32> IntFuncs;
    // Unsigned 32-bit: a '-' sign is a range error.
    static const AtoiHandler::Funcs<AtoiHandler::State32> UintFuncs;
    static const AtoiHandler::Funcs<AtoiHandler::State64> Int64Funcs;
    static const AtoiHandler::Funcs<AtoiHandler::State64> Uint64Funcs;
};

} // namespace orrin

#endif
