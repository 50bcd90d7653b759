/*
 * Formats text and integers into Strings: format runs the library's printf engine over a va_list,
 * and the itoa family turns a signed or unsigned 64-bit value into digits in radix 2 to 36. The
 * digits are either appended to an existing String or returned in a new one. They are produced
 * least significant first into a stack array, then copied in reverse into room reserved at the end
 * of the output.
 */
#include "orrin_string_util.h"

#include "orrin_atoi_defs.h"
#include "orrin_sxprintf.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// Digits of the magnitude, least significant first. The common radixes get
// their own instances so that the division is by a constant.
template <uint32_t RADIX>
uint32_t reverseDigits(char* reversed, uint64_t magnitude, const char* digits)
{
    uint32_t count = 0;
    do {
        reversed[count++] = digits[magnitude % RADIX];
        magnitude /= RADIX;
    } while (magnitude != 0);
    return count;
}

uint32_t reverseDigits(char* reversed, uint64_t magnitude, uint32_t radix, const char* digits)
{
    switch (radix) {
    case 10:
        return reverseDigits<10>(reversed, magnitude, digits);
    case 16:
        return reverseDigits<16>(reversed, magnitude, digits);
    case 8:
        return reverseDigits<8>(reversed, magnitude, digits);
    default:
        break;
    }
    // Any other radix divides by the runtime value; like the template, the do-while still writes
    // one digit for a magnitude of zero.
    uint32_t count = 0;
    do {
        reversed[count++] = digits[magnitude % radix];
        magnitude /= radix;
    } while (magnitude != 0);
    return count;
}

// The digits copied most significant first into exactly the room they need.
uint32_t appendRadix(String& out, bool negative, uint64_t magnitude, uint32_t radix, bool upper)
{
    if (radix < 2 || radix > 36)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Invalid radix.");
    // 64 bytes hold the longest case, a full 64-bit magnitude in radix 2.
    char reversed[64];
    uint32_t count = reverseDigits(reversed, magnitude, radix, upper ? AtoiDefs::TBL_N2HA : AtoiDefs::TBL_N2LA);
    uint32_t total = count + (negative ? 1 : 0);
    chars room = out.prepareAppend(total);
    char* p = room.data;
    if (negative)
        *p++ = '-';
    while (count > 0)
        *p++ = reversed[--count];
    out.fix(total);
    return total;
}

} // namespace

String StringUtil::format(const char* fmt, ...)
{
    String out;
    va_list args;
    va_start(args, fmt);
    // va_end must run on every path after va_start, so a throwing format is caught only to end the
    // list and rethrow.
    try {
        Sxprintf::printv(out, fmt, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return out;
}

// Example: -255 in radix 16 gives magnitude 255 and digits "ff", so "-ff" is appended and 3 is
// returned.
uint32_t StringUtil::itoa(String& out, int64_t value, uint32_t radix, bool upper)
{
    // The magnitude of the most negative value only fits unsigned.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    return appendRadix(out, value < 0, magnitude, radix, upper);
}

uint32_t StringUtil::uitoa(String& out, uint64_t value, uint32_t radix, bool upper)
{
    return appendRadix(out, false, value, radix, upper);
}

String StringUtil::itoa(int64_t value, uint32_t radix, bool upper)
{
    String out;
    itoa(out, value, radix, upper);
    return out;
}

String StringUtil::uitoa(uint64_t value, uint32_t radix, bool upper)
{
    String out;
    uitoa(out, value, radix, upper);
    return out;
}

} // namespace orrin
