/*
 * Parses JSON from a CharReader by recursive descent and reports malformed input by returning
 * false rather than raising. The public read methods reset the nesting state and parse into a
 * local value, then move it into the caller's target only on success. readValueAt chooses a branch
 * from one peeked character. Arrays and objects recurse through enter, which caps nesting at
 * MAX_DEPTH and records tooDeep. Strings are collected as code points in the reusable units buffer
 * and converted to UTF-16 by storeUnits. Numbers are gathered as text and kept as a 64-bit
 * magnitude, as a BigInt once that overflows, or as a double when there is a fraction.
 */
#include "orrin_json_reader.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "orrin_char_bmp.h"
#include "orrin_unicode_util.h"

namespace orrin {

namespace {

// Enough for any decimal exponent that still matters to a double, far from
// the int32 limit however many exponent digits the text has.
constexpr int32_t EXPONENT_CAP = 100000000;

// Characters taken from the reader per bulk read.
constexpr uint32_t RUN_SIZE = 256;

// What ends the plain part of a string: the quote, the backslash and NUL.
constexpr CharBmp STRING_STOPS(0x00000001, 0x00000004, 0x10000000, 0, 0, 0, 0, 0);

bool isDigit(uint32_t c)
{
    return c >= '0' && c <= '9';
}

// The value of a hexadecimal digit, or -1.
int32_t hexValue(uint32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int32_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int32_t>(c - 'A' + 10);
    return -1;
}

// The value of decimal digits [p, end) as a big integer, nine digits per
// step so that long numbers cost one word multiplication per nine digits.
BigInt digitsToBig(const char* p, const char* end, bool negative)
{
    // Indexed by the chunk length, from 1 to 9, so the running value is shifted left by exactly
    // that many decimal places.
    static const uint32_t POWERS[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                        1000000000};
    BigInt result;
    BigIntCore& core = result.getCore();
    while (p < end) {
        // Only the last chunk can be shorter than nine digits.
        uint32_t count = end - p < 9 ? static_cast<uint32_t>(end - p) : 9;
        uint32_t chunk = 0;
        for (uint32_t i = 0; i < count; ++i)
            chunk = chunk * 10 + static_cast<uint32_t>(p[i] - '0');
        // For the digits 12345678901, the first step gives 0 × 10^9 + 123456789, and the second
        // gives 123456789 × 100 + 1 = 12345678901.
        core.multiply(POWERS[count]);
        core.addMagnitude(chunk);
        p += count;
    }
    // The magnitude is built unsigned and the sign is applied once at the end.
    if (negative)
        core.negate();
    return result;
}

} // namespace

JsonReader::JsonReader(CharReader& reader) : in(reader), depth(0), tooDeep(false), astral(0) {}

// The first character is only peeked, so the branch chosen by readValueAt can consume it itself.
bool JsonReader::readValue(JsonValue& target)
{
    depth = 0;
    tooDeep = false;
    JsonValue value;
    if (!readValueAt(value, in.peek(static_cast<uint32_t*>(nullptr))))
        return false;
    target = std::move(value);
    return true;
}

// A string cannot nest, so depth is not reset here. target is assigned only when the read
// succeeds.
bool JsonReader::readString(JsonString& target)
{
    Wstring result;
    if (!readStringUnits(result))
        return false;
    target.refWstring() = std::move(result);
    return true;
}

bool JsonReader::readArray(JsonArray& target)
{
    depth = 0;
    tooDeep = false;
    JsonArray result;
    if (!readArrayAt(result))
        return false;
    target = std::move(result);
    return true;
}

bool JsonReader::readObject(JsonObject& target)
{
    depth = 0;
    tooDeep = false;
    JsonObject result;
    if (!readObjectAt(result))
        return false;
    target = std::move(result);
    return true;
}

// target is scratch of the caller's: on failure it may hold a part.
bool JsonReader::readValueAt(JsonValue& target, uint32_t next)
{
    // next has not been consumed. Each branch's reader reads it again, so readLiteral("true")
    // checks the 't' as well. target takes its type before it is filled, so containers are parsed
    // in place.
    switch (next) {
    case '"':
        target = JsonValue(JsonString());
        return readStringUnits(target.refString().refWstring());
    case '[':
        target = JsonValue(JsonArray());
        return readArrayAt(target.refArray());
    case '{':
        target = JsonValue(JsonObject());
        return readObjectAt(target.refObject());
    case 't':
        target.setBoolean(true);
        return readLiteral("true");
    case 'f':
        target.setBoolean(false);
        return readLiteral("false");
    case 'n':
        target.setNull();
        return readLiteral("null");
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        target = JsonValue(JsonNumber());
        return readNumber(target.refNumber());
    default:
        return false;
    }
}

// depth counts the open containers. At MAX_DEPTH the read fails, and tooDeep lets JsonValue::parse
// report the reason. A failed read leaves depth raised, which is why the public read methods reset
// it.
bool JsonReader::enter()
{
    if (depth >= MAX_DEPTH) {
        tooDeep = true;
        return false;
    }
    ++depth;
    return true;
}

bool JsonReader::readArrayAt(JsonArray& target)
{
    if (in.read(static_cast<uint32_t*>(nullptr)) != '[' || !enter())
        return false;
    // Clearing the payload lets a target that is being reused start empty.
    JsonValueL::payload_type& elements = target.refValues().getMutablePayload();
    elements.clear();
    uint32_t next = skipSpace();
    // An empty array closes here; otherwise the loop below requires a value before each ']'.
    if (next == ']') {
        in.read(static_cast<uint32_t*>(nullptr));
        --depth;
        return true;
    }
    for (;;) {
        // The element is parsed straight into its slot, so no copy is made.
        if (!readValueAt(elements.emplace_back(), next))
            return false;
        // Consumes the character after the element, which must be ',' or ']'.
        uint32_t c = readAfterSpace();
        if (c == ']')
            break;
        if (c != ',')
            return false;
        next = skipSpace();
    }
    --depth;
    return true;
}

bool JsonReader::readObjectAt(JsonObject& target)
{
    if (in.read(static_cast<uint32_t*>(nullptr)) != '{' || !enter())
        return false;
    // The existing members are cleared so that a target being reused holds only the parsed keys.
    JsonObject::ValueMap::payload_type& members = target.refMap().getMutablePayload();
    members.clear();
    uint32_t next = skipSpace();
    if (next == '}') {
        in.read(static_cast<uint32_t*>(nullptr));
        --depth;
        return true;
    }
    for (;;) {
        Wstring key;
        // Each key must begin with a quote, so a key that is not quoted and a trailing comma
        // before '}' both fail here.
        if (next != '"' || !readStringUnits(key))
            return false;
        if (readAfterSpace() != ':')
            return false;
        // Read in place; a repeated key keeps the value that comes last.
        next = skipSpace();
        if (!readValueAt(members[std::move(key)], next))
            return false;
        uint32_t c = readAfterSpace();
        if (c == '}')
            break;
        if (c != ',')
            return false;
        next = skipSpace();
    }
    --depth;
    return true;
}

// units is reused for every string and used counts how much of it is filled. astral counts the
// code points above U+FFFF in this string alone, so it is reset on entry.
bool JsonReader::readStringUnits(Wstring& target)
{
    if (in.read(static_cast<uint32_t*>(nullptr)) != '"')
        return false;
    astral = 0;
    uint32_t used = 0;
    for (;;) {
        // Room for a run and the escape that may follow it.
        if (units.size() - used <= RUN_SIZE)
            units.resize(units.size() < RUN_SIZE ? 2 * RUN_SIZE : 2 * units.size());
        // One slot is held back, so a full run still leaves space for one escape unit.
        uint32_t room = static_cast<uint32_t>(units.size()) - used - 1;
        uint32_t n = in.readRun(units.data() + used, room, STRING_STOPS, false);
        // The new run is checked before used moves past it, so a code point above U+10FFFF is
        // never stored.
        if (!checkCodes(used, used + n))
            return false;
        used += n;
        // Filling the whole room means no stop character has been seen yet, so the loop grows the
        // buffer and reads on.
        if (n == room)
            continue;
        uint32_t c = in.read(static_cast<uint32_t*>(nullptr));
        if (c == '"')
            break;
        // NUL in the text, or the end of the input.
        if (c != '\\')
            return false;
        uint32_t unit;
        // The backslash has already been consumed. The escape yields one code point, which is
        // stored like any other.
        if (!readEscape(&unit))
            return false;
        units[used++] = unit;
    }
    storeUnits(target, used);
    return true;
}

// Since every value up to 0xFFFF fits in 16 bits, the OR goes above 0xFFFF exactly when some code
// point does. For 0x41 and 0x1F600, the second pass runs and counts one astral code point.
bool JsonReader::checkCodes(uint32_t from, uint32_t to)
{
    // One pass that the compiler vectorizes tells whether any code point
    // needs a second look.
    uint32_t any = 0;
    for (uint32_t i = from; i < to; ++i)
        any |= units[i];
    if (any <= 0xFFFF)
        return true;
    for (uint32_t i = from; i < to; ++i) {
        if (units[i] > 0x10FFFF)
            return false;
        if (units[i] > 0xFFFF)
            ++astral;
    }
    return true;
}

void JsonReader::storeUnits(Wstring& target, uint32_t count)
{
    target.clear();
    if (count == 0)
        return;
    // Each astral code point takes two UTF-16 units. For "A" followed by U+1F600, count is 2,
    // astral is 1 and total is 3.
    uint32_t total = count + astral;
    target.reserve(total);
    wchar_t* out = target.prepareAppend(total).data;
    const uint32_t* codes = units.data();
    // With no astral code points, each code point maps to exactly one unit.
    if (astral == 0) {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = static_cast<wchar_t>(codes[i]);
    } else {
        // Code points were checked to be at most U+10FFFF.
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t second;
            *out++ = static_cast<wchar_t>(UnicodeUtil::encodeUtf16(&second, codes[i]));
            // second is non-zero only when encodeUtf16 produced a surrogate pair.
            if (second != 0)
                *out++ = static_cast<wchar_t>(second);
        }
    }
    target.fix(total);
}

bool JsonReader::readEscape(uint32_t* unit)
{
    switch (in.read(static_cast<uint32_t*>(nullptr))) {
    case '"':
        *unit = 0x22;
        return true;
    case '/':
        *unit = 0x2F;
        return true;
    case '\\':
        *unit = 0x5C;
        return true;
    case 'b':
        *unit = 0x08;
        return true;
    case 'f':
        *unit = 0x0C;
        return true;
    case 'n':
        *unit = 0x0A;
        return true;
    case 'r':
        *unit = 0x0D;
        return true;
    case 't':
        *unit = 0x09;
        return true;
    case 'u':
        return readHexUnit(unit);
    default:
        return false;
    }
}

bool JsonReader::readHexUnit(uint32_t* unit)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        int32_t digit = hexValue(in.read(static_cast<uint32_t*>(nullptr)));
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    *unit = value;
    return true;
}

// rest is the whole word, because readValueAt only peeked its first letter.
bool JsonReader::readLiteral(const char* rest)
{
    for (; *rest != '\0'; ++rest) {
        if (in.read(static_cast<uint32_t*>(nullptr)) != static_cast<uint32_t>(*rest))
            return false;
    }
    return true;
}

// Returns the next character without consuming it. readRun is given no buffer, so the white space
// it passes over is discarded.
uint32_t JsonReader::skipSpace()
{
    // Most tokens follow each other without white space: one look first.
    uint32_t c = in.peek(static_cast<uint32_t*>(nullptr));
    if (!CharBmp::FWSP.check(c))
        return c;
    in.readRun(nullptr, UINT32_MAX, CharBmp::FWSP, true);
    return in.peek(static_cast<uint32_t*>(nullptr));
}

// Unlike skipSpace, the character returned here has been consumed.
uint32_t JsonReader::readAfterSpace()
{
    uint32_t c = in.read(static_cast<uint32_t*>(nullptr));
    if (!CharBmp::FWSP.check(c))
        return c;
    // White space came first: the rest of it, then the character after it.
    skipSpace();
    return in.read(static_cast<uint32_t*>(nullptr));
}

// Appends runs of the characters that CharBmp::NUMS accepts, 256 at a time. It fails before text
// grows past MAX_NUMBER_LENGTH. For 300 digits, the first run takes 256 and the second takes 44,
// which ends the loop.
bool JsonReader::takeDigits()
{
    uint32_t run[RUN_SIZE];
    uint32_t n;
    do {
        n = in.readRun(run, RUN_SIZE, CharBmp::NUMS, true);
        if (text.size() + n > MAX_NUMBER_LENGTH)
            return false;
        for (uint32_t i = 0; i < n; ++i)
            text.push_back(static_cast<char>(run[i]));
    } while (n == RUN_SIZE);
    return true;
}

bool JsonReader::readNumber(JsonNumber& target)
{
    // text keeps every accepted character, sign and punctuation included, so that from_chars can
    // later convert the whole number.
    text.clear();
    uint32_t c = in.read(static_cast<uint32_t*>(nullptr));
    bool negative = c == '-';
    if (negative) {
        text.push_back('-');
        c = in.read(static_cast<uint32_t*>(nullptr));
    }
    if (!isDigit(c))
        return false;
    size_t intStart = text.size();
    text.push_back(static_cast<char>(c));
    // A leading 0 ends the integer digits at once.
    if (c != '0' && !takeDigits())
        return false;
    size_t intEnd = text.size();

    JsonNumber number;
    number.negative = negative;
    uint64_t magnitude = 0;
    for (size_t i = intStart; i < intEnd; ++i) {
        uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // This tests whether magnitude × 10 + digit would exceed UINT64_MAX. For
        // 18446744073709551616, at the last digit magnitude is 1844674407370955161, which is
        // greater than (UINT64_MAX − 6) / 10 = 1844674407370955160, so the number becomes big.
        // With a final digit of 5, it still fits.
        if (magnitude > (UINT64_MAX - digit) / 10) {
            number.big = true;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // For a big number, magnitude holds only the digits read before the overflow, and bigValue
    // holds the full value.
    number.magnitude = magnitude;
    if (number.big)
        number.bigValue = JsonNumber::holdBig(digitsToBig(text.data() + intStart, text.data() + intEnd, negative));

    // Without a '.', the number is stored as an integer and the character that ends it is left for
    // the caller.
    if (in.peek(static_cast<uint32_t*>(nullptr)) != '.') {
        target = number;
        return true;
    }
    text.push_back(static_cast<char>(in.read(static_cast<uint32_t*>(nullptr))));
    size_t fractionStart = text.size();
    // A '.' must be followed by at least one digit.
    if (!takeDigits() || text.size() == fractionStart)
        return false;

    // The decimal exponent of the first significant digit, to tell an
    // overflow from an underflow when the conversion is out of range.
    int32_t lead = 0;
    // For 123.4, lead is 3. For 0.004, the two zeros after the point give -2. For 0.000, lead is
    // -EXPONENT_CAP, so any exponent counts as an underflow.
    if (text[intStart] != '0') {
        lead = static_cast<int32_t>(intEnd - intStart);
    } else {
        size_t i = fractionStart;
        while (i < text.size() && text[i] == '0')
            ++i;
        if (i == text.size()) {
            lead = -EXPONENT_CAP;
        } else {
            lead = -static_cast<int32_t>(i - fractionStart);
        }
    }

    int32_t exponent = 0;
    uint32_t e = in.peek(static_cast<uint32_t*>(nullptr));
    if (e == 'e' || e == 'E') {
        text.push_back(static_cast<char>(in.read(static_cast<uint32_t*>(nullptr))));
        uint32_t sign = in.read(static_cast<uint32_t*>(nullptr));
        if (sign != '+' && sign != '-')
            return false;
        text.push_back(static_cast<char>(sign));
        size_t exponentStart = text.size();
        if (!takeDigits() || text.size() == exponentStart)
            return false;
        for (size_t i = exponentStart; i < text.size(); ++i) {
            // Saturates: beyond the cap every double is infinite or zero.
            if (exponent < EXPONENT_CAP)
                exponent = exponent * 10 + (text[i] - '0');
        }
        if (sign == '-')
            exponent = -exponent;
    }

    double value = 0.0;
    // The conversion must consume the whole of text. A partial parse fails.
    std::from_chars_result converted = std::from_chars(text.data(), text.data() + text.size(), value);
    if (converted.ptr != text.data() + text.size())
        return false;
    if (converted.ec == std::errc::result_out_of_range) {
        // Out of range below is zero; above, the number is not finite.
        if (lead + exponent > 0)
            return false;
        // An underflow keeps its sign.
        value = negative ? -0.0 : 0.0;
    } else if (converted.ec != std::errc() || !std::isfinite(value)) {
        return false;
    }
    // magnitude and big keep the integer part alongside the double.
    number.real = true;
    number.realValue = value;
    target = number;
    return true;
}

} // namespace orrin
