/*
 * Implements a printf-style formatter for char and wchar_t units that writes through an output
 * object with a buffer window and a flush callback. printx walks the format, sends literal text
 * out in runs, gathers flags, width, precision and size letters into PrintfFields, and dispatches
 * each conversion letter to a handler found through a 256-bit letter mask. The character, string,
 * number and pointer handlers share the padding and precision helpers pad and limit. %V and %v
 * print a nested format recursively, %V with the same argument list and %v with one taken from the
 * arguments.
 */
#include "orrin_format_printer.h"

#include "orrin_atoi_defs.h"
#include "orrin_atoi_handler.h"

#include <cstring>

namespace orrin {

namespace {


// Counts up to the terminator or the precision, so with precision 3 "hello" counts 3 and nothing
// past the third unit is read.
template <typename T>
uint32_t textLength(const T* text, const PrintfFields& fields)
{
    uint32_t n = 0;
    uint32_t max = FormatPrinter<T>::limit(fields, UINT32_MAX);
    while (n < max && text[n] != 0)
        ++n;
    return n;
}

// Text printed for a null %s argument or a null nested format; being static, it outlives every
// call.
template <typename T>
const T* nullText()
{
    static const T text[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    return text;
}

// Prints left padding, the text, then right padding; pad writes only on the side that LEFT
// selects, so one of the two pad calls does nothing.
template <typename T>
bool putPadded(const PrintfFields& fields, typename FormatPrinter<T>::OutputHandler& out, const T* text, uint32_t length)
{
    return FormatPrinter<T>::pad(fields, out, length, false) && out.putRun(text, length) &&
           FormatPrinter<T>::pad(fields, out, length, true);
}


} // namespace

// Writes count copies of unit and calls flush with no data whenever the window is full; e.g. 10
// units with 4 free write 4, flush, then continue with the remaining 6.
template <typename T>
bool FormatPrinter<T>::OutputContext::fill(T unit, uint32_t count)
{
    while (count > 0) {
        if (current >= end && !flush(this, nullptr, 0))
            return false;
        uint32_t room = static_cast<uint32_t>(end - current);
        uint32_t n = count < room ? count : room;
        for (uint32_t i = 0; i < n; ++i)
            current[i] = unit;
        current += n;
        count -= n;
    }
    return true;
}

// Copies into the window when the whole run fits; otherwise passes the run to flush without
// copying any of it.
template <typename T>
bool FormatPrinter<T>::OutputContext::putRun(const T* data, uint32_t len)
{
    if (len == 0)
        return true;
    if (static_cast<size_t>(end - current) >= len) {
        memcpy(current, data, len * sizeof(T));
        current += len;
        return true;
    }
    return flush(this, data, len);
}

// letters is a 256-bit mask of 32-bit words: v >> 5 picks the word and v & 31 picks the bit, e.g.
// 'd' (100) is word 3, bit 4. char units are masked to 0..255 so a negative char still indexes,
// and wider units above 0xFF have no handler.
template <typename T>
bool FormatPrinter<T>::hasHandler(T letter) const
{
    auto v = static_cast<uint32_t>(letter);
    if constexpr (sizeof(T) == 1)
        v &= 0xFF;
    return v <= 0xFF && (letters[v >> 5] & (1u << (v & 31))) != 0;
}

template <typename T>
bool FormatPrinter<T>::printx(OutputHandler* out, const T* fmt, const T* fmtEnd, va_listx* args) const
{
    if (out == nullptr || fmt == nullptr || args == nullptr)
        return false;
    const T* p = fmt;
    // A null fmtEnd means the format ends at its 0 unit.
    auto atEnd = [&p, fmtEnd]() { return fmtEnd != nullptr ? p >= fmtEnd : *p == 0; };
    while (!atEnd()) {
        if (*p != '%') {
            // Literal text goes out as one run up to the next conversion.
            const T* start = p;
            while (!atEnd() && *p != '%')
                ++p;
            if (!out->putRun(start, static_cast<uint32_t>(p - start)))
                return false;
            continue;
        }
        ++p;
        // Each conversion starts from fresh fields; pad and limit treat a negative width or
        // precision as unset.
        PrintfFields fields{0, 0, -1, -1};
        bool mark = false;
        // Flag, width and size letters may come in any order and repeat; the loop ends at the
        // first letter that prints something. '.' switches later digits and '*' from width to
        // precision.
        for (;;) {
            if (atEnd())
                return true; // an incomplete conversion prints nothing
            T unit = *p++;
            if (unit == '.') {
                mark = true;
            } else if (unit == '#') {
                fields.flags |= PrintfFields::ALT;
            } else if (unit == '+') {
                fields.flags |= PrintfFields::SIGN;
            } else if (unit == '-') {
                fields.flags |= PrintfFields::LEFT;
            } else if (unit == '*') {
                // Takes an int argument; a negative value leaves the width or precision unset.
                int value = va_arg(args->ap, int);
                (mark ? fields.precision : fields.width) = value;
            } else if (unit == '0' && !mark) {
                fields.flags |= PrintfFields::ZERO;
            } else if (unit >= '0' && unit <= '9') {
                // The signed 32-bit accumulator of the integer parser reports
                // a width or precision that does not fit; that ends the call.
                const auto& funcs = PrimitiveAtoiHandler::IntFuncs;
                AtoiHandler::State32 state{};
                const AtoiHandler::Attribute attribute{0, 10};
                bool fits = funcs.init(&state, &attribute, AtoiDefs::TBL_C2N[static_cast<uint32_t>(unit)]);
                while (!atEnd() && *p >= '0' && *p <= '9')
                    fits = funcs.addDigit(&state, &attribute, AtoiDefs::TBL_C2N[static_cast<uint32_t>(*p++)]) && fits;
                if (!funcs.finish(&state) || !fits)
                    return false;
                (mark ? fields.precision : fields.width) = static_cast<int32_t>(state.value);
            } else if (unit == 'h' || unit == 'l' || unit == 'Q' || unit == 'z') {
                // The last size letter wins; only SIZE_Q changes what handler_number reads.
                uint8_t size = unit == 'h' ? PrintfFields::SIZE_H
                               : unit == 'l' ? PrintfFields::SIZE_L
                               : unit == 'Q' ? PrintfFields::SIZE_Q
                                             : PrintfFields::SIZE_Z;
                fields.flags = static_cast<uint8_t>((fields.flags & ~PrintfFields::SIZE_MASK) |
                                                    (size << PrintfFields::SIZE_SHIFT));
            } else if (unit == 'V' || unit == 'v') {
                // %V formats the next argument as a 0-terminated format with the remaining
                // arguments; %v also takes a va_listx* for that nested format.
                const T* nested = va_arg(args->ap, const T*);
                if (nested == nullptr)
                    nested = nullText<T>();
                va_listx* nestedArgs = args;
                if (unit == 'v')
                    nestedArgs = va_arg(args->ap, va_listx*);
                if (!printx(out, nested, nullptr, nestedArgs))
                    return false;
                break;
            } else if (hasHandler(unit)) {
                fields.letter = static_cast<char>(unit);
                if (!handlers[static_cast<uint32_t>(unit) & 0xFF](fields, *out, args))
                    return false;
                break;
            } else {
                if (!out->put(unit))
                    return false;
                break;
            }
        }
    }
    return true;
}

// Writes width - length fill units, before the text unless LEFT is set and after it with LEFT. For
// example, width 6 with length 2 writes 4 spaces, or 4 '0' with ZERO. Zero fill goes before any
// sign or prefix, so -5 with "%05d" prints "000-5".
template <typename T>
bool FormatPrinter<T>::pad(const PrintfFields& fields, OutputHandler& out, uint32_t length, bool after)
{
    if (fields.width < 0 || static_cast<uint32_t>(fields.width) <= length)
        return true;
    if (((fields.flags & PrintfFields::LEFT) != 0) != after)
        return true;
    T unit = (fields.flags & PrintfFields::ZERO) != 0 ? T('0') : T(' ');
    return out.fill(unit, static_cast<uint32_t>(fields.width) - length);
}

// Clamps length to the precision when one is set: precision 2 on length 5 gives 2.
template <typename T>
uint32_t FormatPrinter<T>::limit(const PrintfFields& fields, uint32_t length)
{
    if (fields.precision >= 0 && static_cast<uint32_t>(fields.precision) < length)
        return static_cast<uint32_t>(fields.precision);
    return length;
}

template <typename T>
bool FormatPrinter<T>::putNullText(const PrintfFields& fields, OutputHandler& out)
{
    const T* text = nullText<T>();
    return putPadded(fields, out, text, textLength(text, fields));
}

// The int argument is cut to its low byte, so a wchar_t %c prints only values 0..255.
template <typename T>
bool FormatPrinter<T>::handler_c(const PrintfFields&, OutputHandler& out, va_listx* args)
{
    int value = va_arg(args->ap, int);
    return out.put(static_cast<T>(static_cast<unsigned char>(value)));
}

// The precision limits how many units are read and printed, and the width pads around them.
template <typename T>
bool FormatPrinter<T>::handler_s(const PrintfFields& fields, OutputHandler& out, va_listx* args)
{
    const T* text = va_arg(args->ap, const T*);
    if (text == nullptr)
        return putNullText(fields, out);
    return putPadded(fields, out, text, textLength(text, fields));
}

namespace {

// Writes sign, prefix and digits of a number back to front ending at end;
// returns the first unit.
template <typename T>
T* formatNumber(T* end, uint64_t magnitude, uint32_t base, const char* digits, char sign, const char* prefix)
{
    T* p = end;
    // A do-while loop, so zero still prints one digit.
    do {
        *--p = static_cast<T>(digits[magnitude % base]);
        magnitude /= base;
    } while (magnitude != 0);
    if (prefix != nullptr) {
        size_t n = strlen(prefix);
        while (n > 0)
            *--p = static_cast<T>(prefix[--n]);
    }
    if (sign != 0)
        *--p = static_cast<T>(sign);
    return p;
}

template <typename T>
bool putNumber(const PrintfFields& fields, typename FormatPrinter<T>::OutputHandler& out, uint64_t magnitude,
               uint32_t base, const char* digits, char sign, const char* prefix)
{
    // 72 units cover the longest text: 22 octal digits of a 64-bit value, a 2-unit prefix and a
    // sign.
    T buffer[72];
    T* end = buffer + sizeof buffer / sizeof buffer[0];
    T* text = formatNumber(end, magnitude, base, digits, sign, prefix);
    return putPadded(fields, out, text, static_cast<uint32_t>(end - text));
}

} // namespace

// Only 'd' reads a signed argument; every other letter reads an unsigned one. SIZE_Q reads 64 bits
// and any other size reads an int, so h and l change nothing. The base is 8 for 'o', 16 for 'x' or
// 'X' and 10 otherwise; e.g. "%#x" of 255 gives "0xff", while "%#x" of 0 gives "0" with no prefix.
template <typename T>
bool FormatPrinter<T>::handler_number(const PrintfFields& fields, OutputHandler& out, va_listx* args)
{
    bool wide = fields.size() == PrintfFields::SIZE_Q;
    char letter = fields.letter;
    uint64_t magnitude;
    char sign = 0;
    if (letter == 'd') {
        int64_t value = wide ? va_arg(args->ap, int64_t) : static_cast<int64_t>(va_arg(args->ap, int));
        if (value < 0) {
            sign = '-';
            // Negating in unsigned arithmetic also handles INT64_MIN, whose magnitude
            // 9223372036854775808 fits in uint64_t.
            magnitude = 0 - static_cast<uint64_t>(value);
        } else {
            magnitude = static_cast<uint64_t>(value);
        }
    } else {
        magnitude = wide ? va_arg(args->ap, uint64_t) : static_cast<uint64_t>(va_arg(args->ap, unsigned));
    }
    // '+' adds a sign only to non-negative values, and it also applies to the unsigned letters.
    if (sign == 0 && (fields.flags & PrintfFields::SIGN) != 0)
        sign = '+';
    uint32_t base = letter == 'o' ? 8 : (letter == 'x' || letter == 'X') ? 16 : 10;
    const char* prefix = nullptr;
    if ((fields.flags & PrintfFields::ALT) != 0 && magnitude != 0)
        prefix = letter == 'o' ? "0" : letter == 'x' ? "0x" : letter == 'X' ? "0X" : nullptr;
    return putNumber<T>(fields, out, magnitude, base, letter == 'X' ? AtoiDefs::TBL_N2HA : AtoiDefs::TBL_N2LA, sign, prefix);
}

// Pointers print in lowercase hex; '#' adds "0x" only for a non-null value and '+' adds a leading
// '+'.
template <typename T>
bool FormatPrinter<T>::handler_p(const PrintfFields& fields, OutputHandler& out, va_listx* args)
{
    auto value = reinterpret_cast<uintptr_t>(va_arg(args->ap, const void*));
    char sign = (fields.flags & PrintfFields::SIGN) != 0 ? '+' : 0;
    const char* prefix = (fields.flags & PrintfFields::ALT) != 0 && value != 0 ? "0x" : nullptr;
    return putNumber<T>(fields, out, value, 16, AtoiDefs::TBL_N2LA, sign, prefix);
}

// The char and wchar_t formatters are the two instantiated here.
template class FormatPrinter<char>;
template class FormatPrinter<wchar_t>;

} // namespace orrin
