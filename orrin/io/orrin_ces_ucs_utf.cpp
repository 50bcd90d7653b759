/*
 * Converts text between Unicode strings and the UTF-7, modified (IMAP) UTF-7, UTF-8, UTF-16 and
 * UTF-32 byte schemes, with the low four bits of a type selecting the scheme and the bits above
 * them the width (UCS2 or UCS4). Encoding wraps the input in Codes, which yields either paired
 * UTF-16 units or checked code points, and writes bytes through a CesByteSink. Decoding feeds
 * units or code points into an Emitter, which pairs surrogates and adapts them to the target
 * string. The public members check pointer and count, choose a width and pass on to encodeX,
 * encodeW, decodeX or decodeW. The Utf7Base64 members write or read only the base64 digits of one
 * run, without the shift byte or the closing '-'.
 */
#include "orrin_ces_ucs_utf.h"

#include "orrin_base64_util.h"
#include "orrin_ces_sink.h"
#include "orrin_char_bmp.h"
#include "orrin_system.h"
#include "orrin_unicode_util.h"
#include "orrin_xa_translator_ac.h"

#include <type_traits>

namespace orrin {

// Bit n of word n / 32 for each character n.
const uint32_t CesUcsUtf::UTF7_UNENC_MAP[8] = {
    0x00002600, // TAB, LF, CR
    0x87FFF381, // space ' ( ) , - . / 0-9 : ?
    0x07FFFFFE, // A-Z
    0x07FFFFFE, // a-z
    0, 0, 0, 0,
};

// encodeUtf7 and putUtf7Body test each code against this map; '&' is absent because encodeUtf7
// writes the shift byte itself as "&-".
const uint32_t CesUcsUtf::IMAP_UNENC_MAP[8] = {
    0x00000000, 0xFFFFFFBF, // 0x20-0x3F without '&'
    0xFFFFFFFF, 0x7FFFFFFF, // 0x40-0x7E
    0, 0, 0, 0,
};

// Indexed by a 6-bit value; it follows the standard base64 order but has ',' where the standard
// alphabet has '/'.
const char CesUcsUtf::IMAP_B64E_MAP[64] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V',
    'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r',
    's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', ','};

// Every entry is below 64, so a non-digit (0) can be told apart from 'A' only by isUtf7Digit's
// explicit test for 'A'.
const uint8_t CesUcsUtf::IMAP_B64D_MAP[256] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0x00
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0x10
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  62, 63, 0,  0,  0,  // 0x20: '+', ','
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 0,  0,  0,  0,  0,  0,  // 0x30: 0-9
    0,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, // 0x40: A-O
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0,  0,  0,  0,  0,  // 0x50: P-Z
    0,  26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, // 0x60: a-o
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 0,  0,  0,  0,  0,  // 0x70: p-z
};

namespace {

constexpr uint32_t REPLACEMENT = 0xFFFD;

// The mask clears the low 11 bits, so the test matches 0xD800 to 0xDFFF, which covers both halves
// of a pair.
bool isSurrogate(uint32_t value) { return (value & 0xFFFFF800) == 0xD800; }
// Matches only 0xDC00 to 0xDFFF, the second half of a pair.
bool isLowSurrogate(uint32_t value) { return (value & 0xFFFFFC00) == 0xDC00; }

// A code point every Unicode scheme can carry.
uint32_t scalar(uint32_t codePoint) { return isSurrogate(codePoint) || codePoint > 0x10FFFF ? REPLACEMENT : codePoint; }

// A UTF-16 unit; a value above 0xFFFF is none and must not pass as its low
// 16 bits.
uint32_t unitOf(uint32_t value) { return value <= 0xFFFF ? value : REPLACEMENT; }

// Accepts only the two widths together with a scheme index from 0 to 7.
bool isValidType(uint32_t type)
{
    const uint32_t width = type & 0xFFFFFFF0u;
    return (width == CesUcsUtf::WIDTH_UCS2 || width == CesUcsUtf::WIDTH_UCS4) && (type & 0xF) < 8;
}

// Raises UNSUPPORTED before any byte is written.
void checkType(uint32_t type)
{
    if (!isValidType(type))
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unknown type: %u.", type);
}

// A null pointer is allowed only with a count of zero, so empty input may be passed as nullptr.
void checkInput(const void* p, uint32_t count)
{
    if (p == nullptr && count != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

// The codes of one encoding call: UTF-16 units or code points.
template <class T>
class Codes {
public:
    // points chooses how elements are read: true treats each one as a code point, false as a
    // UTF-16 unit; the range is [p, p + count).
    Codes(const T* p, uint32_t count, bool points) : cursor(p), end(p + count), codePoints(points) {}

    bool done() const { return cursor >= end; }
    // Gives the raw element, unpaired and unchecked; callers test it against the shift byte and
    // the direct map before consuming it.
    uint32_t peek() const { return static_cast<uint32_t>(*cursor); }
    // Callers count the elements consumed as position minus start.
    const T* position() const { return cursor; }

    // The next character as a Unicode scalar value: units are paired, and an
    // unpaired surrogate stands alone as U+FFFD.
    uint32_t nextCodePoint()
    {
        const uint32_t value = static_cast<uint32_t>(*cursor++);
        if (codePoints)
            return scalar(value);
        const uint32_t unit = unitOf(value);
        // Example: 0xD83D, 0xDE00 gives U+1F600 and consumes two elements; 0xD83D followed by
        // 0x0041 gives U+FFFD and leaves 0x0041 for the next call.
        if (UnicodeUtil::isHighSurrogate(unit) && cursor < end && isLowSurrogate(unitOf(*cursor)))
            return UnicodeUtil::combineSurrogates(unit, static_cast<uint32_t>(*cursor++));
        return isSurrogate(unit) ? REPLACEMENT : unit;
    }

    // The UTF-16 units of the next code: one or two, the count returned.
    uint32_t nextUnits(uint32_t* first, uint32_t* second)
    {
        const uint32_t value = static_cast<uint32_t>(*cursor++);
        if (!codePoints) {
            *first = unitOf(value);
            return 1;
        }
        *first = UnicodeUtil::encodeUtf16(second, scalar(value));
        // The code takes a second unit of 0 as none; a supplementary point such as U+1F600 yields
        // two units.
        return *second != 0 ? 2 : 1;
    }

private:
    const T* cursor;
    const T* end;
    bool codePoints;
};

void putUnit16(CesByteSink& sink, uint32_t unit, bool bigEndian)
{
    // Big-endian puts the high byte first: 0x20AC gives 20 AC, little-endian gives AC 20.
    uint8_t* p = sink.room(2);
    p[bigEndian ? 0 : 1] = static_cast<uint8_t>(unit >> 8);
    p[bigEndian ? 1 : 0] = static_cast<uint8_t>(unit);
    sink.advance(2);
}

void putValue32(CesByteSink& sink, uint32_t value, bool bigEndian)
{
    uint8_t* p = sink.room(4);
    // Step i takes the byte starting at bit 24 - 8i; big-endian stores it at p[i], little-endian
    // at p[3 - i], so 0x1F600 becomes 00 01 F6 00 or 00 F6 01 00.
    for (int i = 0; i < 4; ++i)
        p[bigEndian ? i : 3 - i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    sink.advance(4);
}

// The base64 digits of the codes up to the next direct one.
template <class T>
void putUtf7Body(CesByteSink& sink, Codes<T>& codes, const char* digits, const uint32_t* directMap)
{
    // Between units, bits keeps fewer than six unwritten bits and held counts them.
    uint32_t bits = 0;
    uint32_t held = 0;
    while (!codes.done() && !CharBmp::check(directMap, codes.peek())) {
        uint32_t units[2] = {0, 0};
        const uint32_t n = codes.nextUnits(&units[0], &units[1]);
        for (uint32_t i = 0; i < n; ++i) {
            bits = (bits << 16) | units[i];
            held += 16;
            // Adding 16 bits to fewer than 6 gives at most 21, so at most three digits come out
            // per unit and room(3) is enough. Trace: the first unit gives two digits and keeps 4
            // bits, the second three digits and keeps 2, the third three digits and keeps 0.
            uint8_t* p = sink.room(3);
            uint32_t written = 0;
            while (held >= 6) {
                held -= 6;
                p[written++] = static_cast<uint8_t>(digits[(bits >> held) & 0x3F]);
            }
            sink.advance(written);
            // Only the unwritten low bits are kept, so bits does not overflow when it is shifted
            // by 16 again.
            bits &= (1u << held) - 1;
        }
    }
    // The last partial digit is padded with zero bits on the right: 4 held bits b become digit b
    // << 2.
    if (held > 0)
        sink.put(static_cast<uint8_t>(digits[(bits << (6 - held)) & 0x3F]));
}

template <class T>
void encodeUtf7(CesByteSink& sink, Codes<T>& codes, bool modified)
{
    const uint8_t shift = modified ? '&' : '+';
    const char* digits = modified ? CesUcsUtf::IMAP_B64E_MAP : Base64Util::ENCODE_MAP;
    const uint32_t* directMap = modified ? CesUcsUtf::IMAP_UNENC_MAP : CesUcsUtf::UTF7_UNENC_MAP;
    // A lone shift byte is written as shift then '-' ("+-", or "&-" in modified mode); any other
    // code either goes out directly or opens a run that putUtf7Body fills and '-' always closes.
    while (!codes.done()) {
        const uint32_t code = codes.peek();
        if (code == shift) {
            codes.nextCodePoint();
            uint8_t* p = sink.room(2);
            p[0] = shift;
            p[1] = '-';
            sink.advance(2);
        } else if (CharBmp::check(directMap, code)) {
            codes.nextCodePoint();
            sink.put(static_cast<uint8_t>(code));
        } else {
            sink.put(shift);
            putUtf7Body(sink, codes, digits, directMap);
            sink.put('-');
        }
    }
}

template <class T>
uint32_t encodeCodes(uint32_t type, String& out, const T* data, uint32_t count, bool codePoints)
{
    // Type and input are checked before the sink is made, so a refused call writes nothing.
    checkType(type);
    checkInput(data, count);
    CesByteSink sink(out);
    Codes<T> codes(data, count, codePoints);
    const uint32_t scheme = type & 0xF;
    switch (scheme) {
    case CesUcsUtf::IMAP_UTF_7:
    case CesUcsUtf::UTF_7:
        encodeUtf7(sink, codes, scheme == CesUcsUtf::IMAP_UTF_7);
        break;
    case CesUcsUtf::UTF_8:
    case CesUcsUtf::UTF_8N:
        // Only UTF_8 starts with the BOM; UTF_8N writes none. Decoding skips a leading BOM for
        // both.
        if (scheme == CesUcsUtf::UTF_8) {
            uint8_t* p = sink.room(3);
            for (int i = 0; i < 3; ++i)
                p[i] = CharCoding::BOM_UTF8[i];
            sink.advance(3);
        }
        while (!codes.done()) {
            const uint32_t codePoint = codes.nextCodePoint();
            // room(4) covers the longest UTF-8 form, and the returned length advances the sink.
            sink.advance(UnicodeUtil::encodeUtf8(sink.room(4), codePoint));
        }
        break;
    case CesUcsUtf::UTF_16BE:
    case CesUcsUtf::UTF_16LE:
        while (!codes.done()) {
            uint32_t units[2] = {0, 0};
            const uint32_t n = codes.nextUnits(&units[0], &units[1]);
            for (uint32_t i = 0; i < n; ++i)
                putUnit16(sink, units[i], scheme == CesUcsUtf::UTF_16BE);
        }
        break;
    // The remaining schemes are written as 32-bit values; only UTF_32BE gets big-endian order.
    default:
        while (!codes.done())
            putValue32(sink, codes.nextCodePoint(), scheme == CesUcsUtf::UTF_32BE);
        break;
    }
    return sink.count();
}

// Where decoded characters go: UTF-16 units, code points, or code points
// limited to the BMP (one wide character each). Units become code points by
// pairing; an unpaired surrogate becomes U+FFFD and the unit after it is
// looked at afresh.
template <class Sink>
class Emitter {
public:
    enum MODE { UNITS, POINTS, BMP_POINTS };

    Emitter(Sink& out, MODE target) : sink(out), mode(target) {}

    // In a point mode: 0xD800 is held; a following 0x0041 emits U+FFFD and then 'A', while a
    // following 0xDC00 would emit U+10000. In UNITS mode every unit passes unchanged, unpaired
    // surrogates included.
    void unit(uint32_t value)
    {
        if (mode == UNITS) {
            sink.put(value);
            return;
        }
        if (pendingHigh != 0) {
            const uint32_t high = pendingHigh;
            pendingHigh = 0;
            if (isLowSurrogate(value)) {
                putPoint(UnicodeUtil::combineSurrogates(high, value));
                return;
            }
            putPoint(REPLACEMENT);
        }
        if (UnicodeUtil::isHighSurrogate(value))
            pendingHigh = value;
        else
            putPoint(isSurrogate(value) ? REPLACEMENT : value);
    }

    // end() runs first, so a high surrogate still held from unit() comes out as U+FFFD before this
    // code and order is kept. scalar replaces surrogates and values above 0x10FFFF. In UNITS mode
    // the result is split into one or two UTF-16 units.
    void point(uint32_t codePoint)
    {
        end();
        codePoint = scalar(codePoint);
        if (mode != UNITS) {
            putPoint(codePoint);
            return;
        }
        uint32_t second;
        sink.put(UnicodeUtil::encodeUtf16(&second, codePoint));
        if (second != 0)
            sink.put(second);
    }

    // A high surrogate still waiting has no partner.
    void end()
    {
        if (pendingHigh != 0) {
            pendingHigh = 0;
            putPoint(REPLACEMENT);
        }
    }

private:
    // In BMP_POINTS each output holds one wide character, so U+1F600 becomes U+FFFD there but
    // passes unchanged in POINTS.
    void putPoint(uint32_t codePoint) { sink.put(mode == BMP_POINTS && codePoint > 0xFFFF ? REPLACEMENT : codePoint); }

    Sink& sink;
    MODE mode;
    // Nonzero only between a high surrogate and the next call; 0 can serve as "none waiting"
    // because no high surrogate is 0.
    uint32_t pendingHigh = 0;
};

bool isUtf7Digit(const uint8_t* digitValues, uint8_t byte)
{
    // '=' has a value in the standard table (it pads base64) but is no digit;
    // the modified table gives every non-digit 0, and only 'A' is 0 by right.
    const uint8_t value = digitValues[byte];
    return value < 64 && byte != '=' && (value != 0 || byte == 'A');
}

// The body of one shifted run into the emitter; the bytes consumed, not
// counting a closing '-'. With the standard alphabet any other non-digit
// ends the run unconsumed; in modified UTF-7 only '-' closes a run, so a
// non-digit inside it is malformed: it gives U+FFFD and the bits held are
// dropped.
template <class Sink>
uint32_t decodeUtf7Run(Emitter<Sink>& emitter, const uint8_t* bytes, uint32_t count, const uint8_t* digitValues)
{
    // The standard table marks non-digits 0xFF, the modified one 0.
    const bool endsAtNonDigit = digitValues[0] == 0xFF;
    // Between digits, bits keeps fewer than 16 unconsumed bits and held counts them; adding one
    // digit raises this to at most 21.
    uint32_t bits = 0;
    uint32_t held = 0;
    uint32_t i = 0;
    // The loop stops at '-' without consuming it; the caller skips it.
    for (; i < count && bytes[i] != '-'; ++i) {
        const uint8_t byte = bytes[i];
        if (!isUtf7Digit(digitValues, byte)) {
            if (endsAtNonDigit)
                break;
            emitter.point(REPLACEMENT);
            // Clearing the held bits makes the next digit start a fresh unit.
            bits = held = 0;
            continue;
        }
        bits = (bits << 6) | digitValues[byte];
        held += 6;
        // Trace of "AGE": the values 0, 6 and 4 make 18 bits; held drops to 2, unit 0x0061 'a' is
        // emitted, and 2 bits stay held.
        if (held >= 16) {
            held -= 16;
            emitter.unit((bits >> held) & 0xFFFF);
            bits &= (1u << held) - 1;
        }
    }
    // Bits that do not complete a unit are discarded.
    emitter.end();
    return i;
}

template <class Sink>
void decodeUtf7(Emitter<Sink>& emitter, const uint8_t* bytes, uint32_t count, bool modified)
{
    const uint8_t shift = modified ? '&' : '+';
    const uint8_t* digitValues = modified ? CesUcsUtf::IMAP_B64D_MAP : Base64Util::DECODE_MAP;
    uint32_t i = 0;
    while (i < count) {
        const uint8_t byte = bytes[i++];
        // Bytes outside a run go out as units without checks, so each byte value 0 to 255 becomes
        // the same code.
        if (byte != shift) {
            emitter.unit(byte);
            continue;
        }
        // A shift at the very end, or a shift followed by '-', stands for the shift byte itself;
        // the '-' is consumed only when it is there.
        if (i == count || bytes[i] == '-') {
            emitter.unit(shift);
            i += i < count ? 1 : 0;
            continue;
        }
        // A shift followed directly by a byte that can neither start nor
        // close a run is malformed.
        if (!modified && !isUtf7Digit(digitValues, bytes[i])) {
            // The byte after the shift is not consumed, so the loop reads it again as a direct
            // byte.
            emitter.point(REPLACEMENT);
            continue;
        }
        // i now points past the run's digits; a closing '-' is skipped, while in standard UTF-7 a
        // non-digit that ended the run is left to be read as a direct byte.
        i += decodeUtf7Run(emitter, bytes + i, count - i, digitValues);
        if (i < count && bytes[i] == '-')
            ++i;
    }
}

template <class Sink>
void decodeBytes(uint32_t scheme, Emitter<Sink>& emitter, const uint8_t* bytes, uint32_t count)
{
    const uint8_t* end = bytes + count;
    switch (scheme) {
    case CesUcsUtf::IMAP_UTF_7:
    case CesUcsUtf::UTF_7:
        decodeUtf7(emitter, bytes, count, scheme == CesUcsUtf::IMAP_UTF_7);
        break;
    case CesUcsUtf::UTF_8:
    case CesUcsUtf::UTF_8N:
        // A leading EF BB BF is skipped for UTF_8 and UTF_8N alike, so a BOM never reaches the
        // output.
        if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
            bytes += 3;
        while (bytes < end) {
            uint32_t codePoint;
            // The return value is the number of bytes consumed; point() then passes the result
            // through scalar.
            bytes += UnicodeUtil::decodeUtf8(&codePoint, bytes, end);
            emitter.point(codePoint);
        }
        break;
    case CesUcsUtf::UTF_16BE:
    case CesUcsUtf::UTF_16LE: {
        // high is the index of the byte holding the top 8 bits: 0 for big-endian, 1 for
        // little-endian.
        const int high = scheme == CesUcsUtf::UTF_16BE ? 0 : 1;
        for (; end - bytes >= 2; bytes += 2)
            emitter.unit((static_cast<uint32_t>(bytes[high]) << 8) | bytes[1 - high]);
        // A trailing odd byte does not make a unit and yields one U+FFFD.
        if (bytes < end)
            emitter.point(REPLACEMENT);
        break;
    }
    default: {
        const bool bigEndian = scheme == CesUcsUtf::UTF_32BE;
        for (; end - bytes >= 4; bytes += 4) {
            uint32_t value = 0;
            for (int i = 0; i < 4; ++i)
                value |= static_cast<uint32_t>(bytes[i]) << (bigEndian ? 24 - 8 * i : 8 * i);
            // point() applies scalar, so a value above 0x10FFFF or in the surrogate range becomes
            // U+FFFD.
            emitter.point(value);
        }
        // One to three leftover bytes yield a single U+FFFD.
        if (bytes < end)
            emitter.point(REPLACEMENT);
        break;
    }
    }
    // Flushes a high surrogate left by the last UTF-16 or UTF-7 unit.
    emitter.end();
}

template <class Sink>
uint32_t decodeInto(uint32_t type, Sink& sink, typename Emitter<Sink>::MODE mode, const cstring& bytes)
{
    Emitter<Sink> emitter(sink, mode);
    // Only the low four bits choose the scheme; the width has already chosen the emitter's mode.
    decodeBytes(type & 0xF, emitter, reinterpret_cast<const uint8_t*>(bytes.data), bytes.length);
    return sink.count();
}

} // namespace

// The width is read from bits 0xF000 of type; any other value there raises UNSUPPORTED.
CharCoding::CCS CesUcsUtf::ccs() const
{
    switch (type & 0xF000) {
    case WIDTH_UCS2:
        return CharCoding::CCS::UCS2;
    case WIDTH_UCS4:
        return CharCoding::CCS::UCS4;
    default:
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unknown type: %u", static_cast<uint32_t>(type));
    }
}

CharCoding::CES CesUcsUtf::ces() const
{
    static const CharCoding::CES SCHEMES[8] = {
        CharCoding::CES::IMAP_UTF_7, CharCoding::CES::UTF_7N,   CharCoding::CES::UTF_8,    CharCoding::CES::UTF_8N,
        CharCoding::CES::UTF_16BE,   CharCoding::CES::UTF_16LE, CharCoding::CES::UTF_32BE, CharCoding::CES::UTF_32LE,
    };
    // Index 8 and above in the low nibble has no row in SCHEMES and is refused.
    if ((type & 0x8) != 0)
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unknown type: %u", static_cast<uint32_t>(type));
    return SCHEMES[type & 0x7];
}

uint32_t CesUcsUtf::encode(String& out, const xchar_t* codes) const
{
    return encode(out, codes, Xstring::strlen(codes));
}

// Uses this object's own type, so its width decides whether codes are read as units or as code
// points.
uint32_t CesUcsUtf::encode(String& out, const xchar_t* codes, uint32_t count) const
{
    checkInput(codes, count);
    return encodeX(type, out, cxstring(codes, count));
}

uint32_t CesUcsUtf::decode(Xstring& out, const char* bytes) const
{
    return decode(out, bytes, String::strlen(bytes));
}

uint32_t CesUcsUtf::decode(Xstring& out, const char* bytes, uint32_t count) const
{
    checkInput(bytes, count);
    return decodeX(type, out, cstring(bytes, count));
}

// encodeW always reads wide input as UTF-16 units.
uint32_t CesUcsUtf::fromUcs2(String& out, const wchar_t* units, uint32_t count) const
{
    checkInput(units, count);
    return encodeW(withWidth(WIDTH_UCS2), out, cwstring(units, count));
}

uint32_t CesUcsUtf::fromUcs2(String& out, const xchar_t* units, uint32_t count) const
{
    checkInput(units, count);
    return encodeX(withWidth(WIDTH_UCS2), out, cxstring(units, count));
}

uint32_t CesUcsUtf::fromUcs4(String& out, const xchar_t* codePoints, uint32_t count) const
{
    checkInput(codePoints, count);
    return encodeX(withWidth(WIDTH_UCS4), out, cxstring(codePoints, count));
}

uint32_t CesUcsUtf::toUcs2(Wstring& out, const char* bytes, uint32_t count) const
{
    checkInput(bytes, count);
    return decodeW(withWidth(WIDTH_UCS2), out, cstring(bytes, count));
}

uint32_t CesUcsUtf::toUcs2(Xstring& out, const char* bytes, uint32_t count) const
{
    checkInput(bytes, count);
    return decodeX(withWidth(WIDTH_UCS2), out, cstring(bytes, count));
}

uint32_t CesUcsUtf::toUcs4(Xstring& out, const char* bytes, uint32_t count) const
{
    checkInput(bytes, count);
    return decodeX(withWidth(WIDTH_UCS4), out, cstring(bytes, count));
}

smart_ptr<XaTranslator> CesUcsUtf::getXaTranslator() const { return XaTranslatorAc::getDefault(ccs()); }

// With width UCS4 each element is read as a code point; with any other width, as a UTF-16 unit.
uint32_t CesUcsUtf::encodeX(TYPE type, String& out, const cxstring& codes)
{
    return encodeCodes(type, out, codes.data, codes.length, (type & 0xF000) == WIDTH_UCS4);
}

uint32_t CesUcsUtf::encodeW(TYPE type, String& out, const cwstring& units)
{
    return encodeCodes(type, out, units.data, units.length, false);
}

// With UCS4 width whole code points are emitted; other widths emit UTF-16 units, splitting
// supplementary characters into pairs.
uint32_t CesUcsUtf::decodeX(TYPE type, Xstring& out, const cstring& bytes)
{
    checkType(type);
    checkInput(bytes.data, bytes.length);
    CesCodeSink sink(out);
    return decodeInto(type, sink, (type & 0xF000) == WIDTH_UCS4 ? Emitter<CesCodeSink>::POINTS
                                                                 : Emitter<CesCodeSink>::UNITS, bytes);
}

// With UCS4 width each wide character holds one code point, so anything above U+FFFF becomes
// U+FFFD.
uint32_t CesUcsUtf::decodeW(TYPE type, Wstring& out, const cstring& bytes)
{
    checkType(type);
    checkInput(bytes.data, bytes.length);
    CesWideSink sink(out);
    return decodeInto(type, sink, (type & 0xF000) == WIDTH_UCS4 ? Emitter<CesWideSink>::BMP_POINTS
                                                                 : Emitter<CesWideSink>::UNITS, bytes);
}

// Writes only the digits of one run, with no shift byte or '-', and stops at the first code
// directMap allows. It returns the number of input elements consumed, so the caller can resume
// from there.
template <class T>
uint32_t CesUcsUtf::encodeUtf7Base64FromUcs2(String& out, const T* codes, uint32_t count, const char* digits,
                                             const uint32_t* directMap)
{
    checkInput(codes, count);
    CesByteSink sink(out);
    Codes<T> input(codes, count, false);
    putUtf7Body(sink, input, digits, directMap);
    sink.count();
    return static_cast<uint32_t>(input.position() - codes);
}

template uint32_t CesUcsUtf::encodeUtf7Base64FromUcs2<xchar_t>(String&, const xchar_t*, uint32_t, const char*,
                                                               const uint32_t*);
template uint32_t CesUcsUtf::encodeUtf7Base64FromUcs2<wchar_t>(String&, const wchar_t*, uint32_t, const char*,
                                                               const uint32_t*);

uint32_t CesUcsUtf::encodeUtf7Base64FromUcs4(String& out, const uint32_t* codePoints, uint32_t count,
                                             const char* digits, const uint32_t* directMap)
{
    checkInput(codePoints, count);
    CesByteSink sink(out);
    Codes<uint32_t> input(codePoints, count, true);
    putUtf7Body(sink, input, digits, directMap);
    sink.count();
    return static_cast<uint32_t>(input.position() - codePoints);
}

// The sink's element type comes from the pointer that out.prepareAppend returns, so one template
// serves both string kinds. It returns the bytes consumed, stopping before '-' or, with a table
// that marks non-digits 0xFF, before the first non-digit.
template <class T>
uint32_t CesUcsUtf::decodeUtf7Base64ToUcs2(T& out, const uint8_t* bytes, uint32_t count, const uint8_t* digitValues)
{
    checkInput(bytes, count);
    CesSink<T, typename std::remove_pointer<decltype(out.prepareAppend(0).data)>::type> sink(out);
    Emitter<decltype(sink)> emitter(sink, Emitter<decltype(sink)>::UNITS);
    const uint32_t used = decodeUtf7Run(emitter, bytes, count, digitValues);
    sink.count();
    return used;
}

template uint32_t CesUcsUtf::decodeUtf7Base64ToUcs2<Wstring>(Wstring&, const uint8_t*, uint32_t, const uint8_t*);
template uint32_t CesUcsUtf::decodeUtf7Base64ToUcs2<Xstring>(Xstring&, const uint8_t*, uint32_t, const uint8_t*);

// Wide output holds one code point per character, so BMP_POINTS replaces anything above U+FFFF.
uint32_t CesUcsUtf::decodeUtf7Base64ToUcs4(Wstring& out, const uint8_t* bytes, uint32_t count,
                                           const uint8_t* digitValues)
{
    checkInput(bytes, count);
    CesWideSink sink(out);
    Emitter<CesWideSink> emitter(sink, Emitter<CesWideSink>::BMP_POINTS);
    const uint32_t used = decodeUtf7Run(emitter, bytes, count, digitValues);
    sink.count();
    return used;
}

uint32_t CesUcsUtf::decodeUtf7Base64ToUcs4(Xstring& out, const uint8_t* bytes, uint32_t count,
                                           const uint8_t* digitValues)
{
    checkInput(bytes, count);
    CesCodeSink sink(out);
    Emitter<CesCodeSink> emitter(sink, Emitter<CesCodeSink>::POINTS);
    const uint32_t used = decodeUtf7Run(emitter, bytes, count, digitValues);
    sink.count();
    return used;
}

} // namespace orrin
