/*
 * Implements a scanf-style matcher for char text that reads values according to a format and
 * stores them through pointers taken from a va_listx. scanx walks the format: literal units must
 * match the text exactly, and each '%' gathers skip, exact-width, width, set and size modifiers
 * into ScanfFields before a conversion letter picks a handler from a letter bitmap. The string and
 * number handlers measure their field with fieldEnd, then parse and store the value and return the
 * text position after it. A mismatch anywhere returns null; otherwise the position where matching
 * stopped is returned.
 */
#include "orrin_format_scanner.h"

#include "orrin_atoi_defs.h"
#include "orrin_atoi_handler.h"

namespace orrin {

namespace {

// With no end pointer, a 0 unit ends the text or format.
template <typename T>
bool atEnd(const T* p, const T* end)
{
    return end != nullptr ? p >= end : *p == 0;
}

// Units above 0xFF map to 0xFF, larger than any base used here, so they end a number.
template <typename T>
uint32_t digitValue(T ch)
{
    auto v = static_cast<uint32_t>(ch);
    return v > 0xFF ? 0xFF : AtoiDefs::TBL_C2N[v];
}

// White space of the \s escape: HT, LF, VT, FF, CR and space.
void addSpaces(CharBmp& set)
{
    set.setRange(0x09, 0x0D);
    set.set(uint32_t{' '});
}

// Adds every byte value not in members; sets cover only 0..255.
void addComplement(CharBmp& set, const CharBmp& members)
{
    for (uint32_t ch = 0; ch < 256; ++ch)
        if (!members.check(ch))
            set.set(ch);
}

// Reads a set starting after its '['; returns the position after the ']' or
// null when the format ends first.
template <typename T>
const T* readSet(ScanfFields& fields, const T* p, const T* fmtEnd)
{
    fields.set.clear();
    fields.setTest = &CharBmp::check;
    // A leading '^' inverts the test rather than the bits, by using checkv in place of check. A
    // ']' right after '[' or '^' closes an empty set.
    if (!atEnd(p, fmtEnd) && *p == '^') {
        fields.setTest = &CharBmp::checkv;
        ++p;
    }
    for (;;) {
        if (atEnd(p, fmtEnd))
            return nullptr;
        T ch = *p++;
        if (ch == ']')
            return p;
        // An escape adds a class, or for any other letter that letter itself, so "\]" adds ']'
        // without closing the set.
        if (ch == '\\') {
            if (atEnd(p, fmtEnd))
                return nullptr;
            T escaped = *p++;
            CharBmp spaces(0, 0, 0, 0, 0, 0, 0, 0);
            addSpaces(spaces);
            switch (escaped) {
            case 'd': fields.set.merge(fields.set, CharBmp::NUMS); break;
            case 'w': fields.set.merge(fields.set, CharBmp::ALNUMS); break;
            case 's': fields.set.merge(fields.set, spaces); break;
            case 'D': addComplement(fields.set, CharBmp::NUMS); break;
            case 'W': addComplement(fields.set, CharBmp::ALNUMS); break;
            case 'S': addComplement(fields.set, spaces); break;
            default: fields.set.set(static_cast<uint32_t>(escaped)); break;
            }
            continue;
        }
        // "a-z" is a range; a '-' before the closing ']' is itself.
        if (!atEnd(p, fmtEnd) && *p == '-' && !atEnd(p + 1, fmtEnd) && p[1] != ']') {
            fields.set.setRange(static_cast<uint32_t>(ch), static_cast<uint32_t>(p[1]));
            p += 2;
            continue;
        }
        fields.set.set(static_cast<uint32_t>(ch));
    }
}

// Reads the digits of a number in the base within [p, end) into value; false
// when there is no digit or the value overflows 64 bits.
template <typename T>
bool readDigits(const T*& p, const T* end, uint32_t base, uint64_t& value)
{
    const T* start = p;
    value = 0;
    while (p < end) {
        uint32_t digit = digitValue(*p);
        if (digit >= base)
            break;
        if (value > (UINT64_MAX - digit) / base)
            return false;
        value = value * base + digit;
        ++p;
    }
    return p > start;
}

// The span is counted from the start of the field, so a sign counts toward the exact width.
template <typename T>
bool checkExact(const ScanfFields& fields, const T* start, const T* stop)
{
    return (fields.flags & ScanfFields::EXACT) == 0 || stop - start == fields.width;
}

} // namespace

// char units are masked to 0..255, so a negative char is looked up as its byte value.
template <typename T>
bool FormatScanner<T>::hasHandler(T letter) const
{
    return CharBmp::check(letters, static_cast<uint32_t>(letter) & (sizeof(T) == 1 ? 0xFF : 0xFFFFFFFF));
}

// Extends from text while each unit passes accepts and, when a width is set, fewer than width
// units have been taken; with EXACT, a field that is not exactly width long gives null. An empty
// field is allowed.
template <typename T>
const T* FormatScanner<T>::fieldEnd(const ScanfFields& fields, const T* text, const T* textEnd)
{
    const T* p = text;
    while (!atEnd(p, textEnd) && (fields.width < 0 || p - text < fields.width) &&
           fields.accepts(static_cast<uint32_t>(*p) & (sizeof(T) == 1 ? 0xFF : 0xFFFFFFFF)))
        ++p;
    if ((fields.flags & ScanfFields::EXACT) != 0 && p - text != fields.width)
        return nullptr;
    return p;
}

template <typename T>
const T* FormatScanner<T>::scanx(const T* text, const T* textEnd, const T* fmt, const T* fmtEnd,
                                 va_listx* args) const
{
    // text must not be null even for empty input.
    if (text == nullptr || fmt == nullptr || args == nullptr)
        return nullptr;
    const T* p = fmt;
    while (!atEnd(p, fmtEnd)) {
        // Literal units, spaces included, must match the text unit for unit; no white space is
        // skipped.
        if (*p != '%') {
            if (atEnd(text, textEnd) || *text != *p)
                return nullptr;
            ++text;
            ++p;
            continue;
        }
        ++p;
        // Only '[' fills set and installs setTest; without one, setTest stays null.
        ScanfFields fields;
        fields.flags = 0;
        fields.letter = 0;
        fields.width = -1;
        fields.setTest = nullptr;
        for (;;) {
            if (atEnd(p, fmtEnd))
                return text; // a lone '%' at the end is ignored
            T ch = *p++;
            if (ch == '*') {
                fields.flags |= ScanfFields::SKIP;
            } else if (ch == '-') {
                // A '-' must be followed by a width, as in "%-4s", which makes the field exactly 4
                // units long.
                fields.flags |= ScanfFields::EXACT;
                if (atEnd(p, fmtEnd) || *p < '0' || *p > '9')
                    return nullptr;
            } else if (ch >= '0' && ch <= '9') {
                // The width goes through the integer parser's signed 32-bit
                // accumulator; one that does not fit fails the match.
                const auto& funcs = PrimitiveAtoiHandler::IntFuncs;
                AtoiHandler::State32 state{};
                const AtoiHandler::Attribute attribute{0, 10};
                bool fits = funcs.init(&state, &attribute, digitValue(ch));
                while (!atEnd(p, fmtEnd) && *p >= '0' && *p <= '9')
                    fits = funcs.addDigit(&state, &attribute, digitValue(*p++)) && fits;
                if (!funcs.finish(&state) || !fits)
                    return nullptr;
                fields.width = static_cast<int32_t>(state.value);
            } else if (ch == '[') {
                // A set is not the conversion itself: the loop goes on to the letter, as in
                // "%[a-z]s".
                p = readSet(fields, p, fmtEnd);
                if (p == nullptr)
                    return nullptr;
            } else if (ch == 'h') {
                fields.flags = static_cast<uint8_t>((fields.flags & ~ScanfFields::SIZE_MASK) |
                                                    (ScanfFields::SIZE_H << ScanfFields::SIZE_SHIFT));
            } else if (ch == 'l') {
                // A second 'l' turns L into LL, so "%ld" stores 32 bits and "%lld" stores 64 bits.
                uint8_t size = fields.size() == ScanfFields::SIZE_L ? ScanfFields::SIZE_LL : ScanfFields::SIZE_L;
                fields.flags = static_cast<uint8_t>((fields.flags & ~ScanfFields::SIZE_MASK) |
                                                    (size << ScanfFields::SIZE_SHIFT));
            } else if (ch != '%' && hasHandler(ch)) {
                fields.letter = static_cast<char>(ch);
                // The handlers shown here take no argument when SKIP is set.
                text = handlers[static_cast<uint32_t>(ch) & 0xFF](fields, text, textEnd, args);
                if (text == nullptr)
                    return nullptr;
                break;
            } else {
                // "%%" and any character that is no conversion match themselves.
                if (atEnd(text, textEnd) || *text != ch)
                    return nullptr;
                ++text;
                break;
            }
        }
        // After a conversion, running out of text while the format still goes on fails the whole
        // match, even if the rest of the format could match nothing.
        if (atEnd(p, fmtEnd))
            return text;
        if (atEnd(text, textEnd))
            return nullptr;
    }
    return text;
}

// Stores the single unit as a signed 8-bit value, sign-extended into the chosen size, e.g. 0xE9
// stores -23 into an int32_t with %lc.
template <typename T>
const T* FormatScanner<T>::handler_c(const ScanfFields& fields, const T* text, const T* textEnd, va_listx* args)
{
    if (atEnd(text, textEnd))
        return nullptr;
    T ch = *text;
    if (!fields.accepts(static_cast<uint32_t>(ch) & (sizeof(T) == 1 ? 0xFF : 0xFFFFFFFF)))
        return nullptr;
    if ((fields.flags & ScanfFields::SKIP) == 0) {
        auto value = static_cast<int8_t>(ch);
        switch (fields.size()) {
        case ScanfFields::SIZE_NONE: *va_arg(args->ap, char*) = static_cast<char>(value); break;
        case ScanfFields::SIZE_H: *va_arg(args->ap, int16_t*) = value; break;
        case ScanfFields::SIZE_L: *va_arg(args->ap, int32_t*) = value; break;
        default: *va_arg(args->ap, int64_t*) = value; break;
        }
    }
    return text + 1;
}

// Takes a buffer and its size in units; a null buffer consumes the field without storing anything.
// The field plus its terminator must fit: size 4 holds at most 3 units, and a longer field fails
// the match instead of being cut.
template <typename T>
const T* FormatScanner<T>::handler_s(const ScanfFields& fields, const T* text, const T* textEnd, va_listx* args)
{
    const T* end = fieldEnd(fields, text, textEnd);
    if (end == nullptr)
        return nullptr;
    if ((fields.flags & ScanfFields::SKIP) == 0) {
        T* dst = va_arg(args->ap, T*);
        uint32_t size = va_arg(args->ap, uint32_t);
        auto length = static_cast<uint32_t>(end - text);
        if (dst != nullptr) {
            if (size == 0 || length > size - 1)
                return nullptr;
            for (uint32_t i = 0; i < length; ++i)
                dst[i] = text[i];
            dst[length] = 0;
        }
    }
    return end;
}

// Upper-case 'X' and 'O' select base 16 and 8, any other letter base 10. An optional '+' is
// allowed, but no '-' and no 0x prefix. Values above 0xFFFF for h, 0xFFFFFFFF for no size or l, or
// UINT64_MAX for ll fail the match.
template <typename T>
const T* FormatScanner<T>::handler_unumber(const ScanfFields& fields, const T* text, const T* textEnd,
                                           va_listx* args)
{
    const T* end = fieldEnd(fields, text, textEnd);
    if (end == nullptr)
        return nullptr;
    uint32_t base = fields.letter == 'X' ? 16 : fields.letter == 'O' ? 8 : 10;
    const T* p = text;
    if (p < end && *p == '+')
        ++p;
    uint64_t value;
    if (!readDigits(p, end, base, value) || !checkExact(fields, text, p))
        return nullptr;
    uint8_t size = fields.size();
    uint64_t max = size == ScanfFields::SIZE_H ? 0xFFFF : size == ScanfFields::SIZE_LL ? UINT64_MAX : 0xFFFFFFFF;
    if (value > max)
        return nullptr;
    if ((fields.flags & ScanfFields::SKIP) == 0) {
        if (size == ScanfFields::SIZE_H)
            *va_arg(args->ap, uint16_t*) = static_cast<uint16_t>(value);
        else if (size == ScanfFields::SIZE_LL)
            *va_arg(args->ap, uint64_t*) = value;
        else
            *va_arg(args->ap, uint32_t*) = static_cast<uint32_t>(value);
    }
    return p;
}

// Lower-case 'x' and 'o' select base 16 and 8, and 'i' picks the base from a 0x or 0 prefix; e.g.
// %i on "-0x1F" reads 31, which is then negated to -31.
template <typename T>
const T* FormatScanner<T>::handler_snumber(const ScanfFields& fields, const T* text, const T* textEnd,
                                           va_listx* args)
{
    const T* end = fieldEnd(fields, text, textEnd);
    if (end == nullptr)
        return nullptr;
    const T* p = text;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    uint32_t base = fields.letter == 'x' ? 16 : fields.letter == 'o' ? 8 : 10;
    if (fields.letter == 'i') {
        if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            base = 16;
            p += 2;
        } else if (p < end && p[0] == '0') {
            base = 8; // the 0 itself is read as an octal digit, so "0" alone is zero
        }
    }
    uint64_t magnitude;
    if (!readDigits(p, end, base, magnitude) || !checkExact(fields, text, p))
        return nullptr;
    uint8_t size = fields.size();
    uint64_t limit = size == ScanfFields::SIZE_H ? 0x7FFF : size == ScanfFields::SIZE_LL ? INT64_MAX : INT32_MAX;
    // The negative range is one larger: with h, a magnitude of 32768 is allowed only as -32768.
    if (magnitude > limit + (negative ? 1 : 0))
        return nullptr;
    // 0 - magnitude in unsigned arithmetic gives INT64_MIN for a magnitude of 2^63 without any
    // signed overflow.
    int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    if ((fields.flags & ScanfFields::SKIP) == 0) {
        if (size == ScanfFields::SIZE_H)
            *va_arg(args->ap, int16_t*) = static_cast<int16_t>(value);
        else if (size == ScanfFields::SIZE_LL)
            *va_arg(args->ap, int64_t*) = value;
        else
            *va_arg(args->ap, int32_t*) = static_cast<int32_t>(value);
    }
    return p;
}

// Only the char scanner is instantiated.
template class FormatScanner<char>;

} // namespace orrin
