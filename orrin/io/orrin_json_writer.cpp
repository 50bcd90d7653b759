/*
 * Serializes a JSON value tree to a CharWriter. Each line's indent is level × width copies of
 * indentChar, and the separator is written between lines. FLAG_CONTINUE_LINE makes a value start
 * on the current line without an indent. FLAG_NESTED stops a container from writing the separator
 * after its closing bracket. Nesting is capped at JsonReader::MAX_DEPTH, matching the reader, and
 * deeper trees raise. Strings are escaped so that the reader can read them back.
 */
#include "orrin_json_writer.h"

#include <vector>

#include "orrin_double_util.h"
#include "orrin_json_reader.h"
#include "orrin_system.h"

namespace orrin {

// A single line feed, used as the default separator.
const uint32_t JsonWriter::NEWLINE[1] = {0x0A};

// A width of zero or less becomes 0, and then indent writes nothing. A null separator is allowed
// only with a length of zero.
JsonWriter::JsonWriter(CharWriter& writer, int32_t width, int32_t indentChar, const uint32_t* separator,
                       uint32_t separatorLength)
    : out(writer),
      width(width > 0 ? static_cast<uint32_t>(width) : 0),
      indentChar(static_cast<uint32_t>(indentChar)),
      separator(separator),
      separatorLength(separatorLength),
      depth(0)
{
    if (separator == nullptr && separatorLength != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

// TYPE_NULL and any type not listed here are written as null.
void JsonWriter::writeValue(const JsonValue& value, int32_t level, int32_t flags)
{
    switch (value.getType()) {
    case JsonValue::TYPE_BOOLEAN:
        indent((flags & FLAG_CONTINUE_LINE) != 0 ? -1 : level);
        if (value.getBoolean())
            writeAscii("true", 4);
        else
            writeAscii("false", 5);
        break;
    case JsonValue::TYPE_STRING:
        writeString(value.refString(), level, flags);
        break;
    case JsonValue::TYPE_NUMBER:
        writeNumber(value.refNumber(), level, flags);
        break;
    case JsonValue::TYPE_ARRAY:
        writeArray(value.refArray(), level, flags);
        break;
    case JsonValue::TYPE_OBJECT:
        writeObject(value.refObject(), level, flags);
        break;
    default:
        indent((flags & FLAG_CONTINUE_LINE) != 0 ? -1 : level);
        writeAscii("null", 4);
        break;
    }
}

void JsonWriter::writeString(const JsonString& value, int32_t level, int32_t flags)
{
    indent((flags & FLAG_CONTINUE_LINE) != 0 ? -1 : level);
    writeQuoted(value.refWstring());
}

// Reals go through DoubleUtil, big integers through their decimal form, and the rest are written
// from magnitude.
void JsonWriter::writeNumber(const JsonNumber& value, int32_t level, int32_t flags)
{
    indent((flags & FLAG_CONTINUE_LINE) != 0 ? -1 : level);
    if (value.isReal()) {
        String text = DoubleUtil::toString(value.getReal());
        writeAscii(text.c_str(), text.length());
    } else if (value.isBig()) {
        std::vector<char> text(value.getBig().getDecimalCapacity());
        uint32_t length = value.getBig().toDecimalChars(text.data(), static_cast<uint32_t>(text.size()));
        writeAscii(text.data(), length);
    } else {
        // 20 digits cover UINT64_MAX, and one more slot holds the sign.
        char digits[21];
        uint32_t at = sizeof(digits);
        uint64_t magnitude = value.getMagnitude();
        // Digits are filled from the end. For a negative 42, this writes '2', then '4', then '-',
        // giving "-42".
        do {
            digits[--at] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        // Minus zero is written as plain 0.
        if (value.isNegative() && value.getMagnitude() != 0)
            digits[--at] = '-';
        writeAscii(digits + at, sizeof(digits) - at);
    }
}

// An empty array is written as []. Otherwise each element goes on its own line at level + 1, and
// the closing bracket goes on a new line indented at level.
void JsonWriter::writeArray(const JsonArray& value, int32_t level, int32_t flags)
{
    enter();
    indent((flags & FLAG_CONTINUE_LINE) != 0 ? -1 : level);
    out.writeCode('[');
    const JsonValueL& elements = value.refValues();
    if (!elements.empty()) {
        // CONTINUE_LINE is cleared so that each element indents itself. NESTED is set so that an
        // element container writes no separator of its own.
        int32_t inner = (flags & ~FLAG_CONTINUE_LINE) | FLAG_NESTED;
        bool first = true;
        for (const JsonValue& element : elements) {
            if (!first)
                out.writeCode(',');
            first = false;
            newline();
            writeValue(element, level + 1, inner);
        }
        newline();
        indent(level);
    }
    out.writeCode(']');
    if ((flags & FLAG_NESTED) == 0)
        newline();
    --depth;
}

// Each key is indented at level + 1, and its value continues the same line. With width 2 and the
// line feed, {"a":1} is written over three lines as {, then two spaces and "a": 1, then }.
void JsonWriter::writeObject(const JsonObject& value, int32_t level, int32_t flags)
{
    enter();
    indent((flags & FLAG_CONTINUE_LINE) != 0 ? -1 : level);
    out.writeCode('{');
    const JsonObject::ValueMap& members = value.refMap();
    if (!members.empty()) {
        int32_t inner = flags | FLAG_CONTINUE_LINE | FLAG_NESTED;
        // The space after the colon appears only in indented or multi-line output. Compact output
        // stays as "a":1.
        bool space = width != 0 || separatorLength != 0;
        bool first = true;
        for (const auto& member : members) {
            if (!first)
                out.writeCode(',');
            first = false;
            newline();
            indent(level + 1);
            writeQuoted(member.first);
            out.writeCode(':');
            if (space)
                out.writeCode(' ');
            writeValue(member.second, level + 1, inner);
        }
        newline();
        indent(level);
    }
    out.writeCode('}');
    if ((flags & FLAG_NESTED) == 0)
        newline();
    --depth;
}

// Raises once the nesting reaches MAX_DEPTH. Each JsonWriter is built for a single call, so a
// raise leaves no stale depth behind.
void JsonWriter::enter()
{
    if (depth >= JsonReader::MAX_DEPTH)
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "JSON value nests deeper than %u levels.", JsonReader::MAX_DEPTH);
    ++depth;
}

// A negative level writes nothing: the value continues the line.
void JsonWriter::indent(int32_t level)
{
    // The count passed is level × width. Level 2 with width 4 gives 8, and a level of 0 or a width
    // of 0 writes nothing.
    if (level > 0 && width != 0)
        out.writeCode(indentChar, static_cast<uint32_t>(level) * width);
}

void JsonWriter::newline()
{
    if (separatorLength != 0)
        out.writeCodes(separator, separatorLength);
}

// Bytes are widened through uint8_t so that high bytes are not sign-extended. They are sent in
// batches of at most 64.
void JsonWriter::writeAscii(const char* text, uint32_t length)
{
    uint32_t codes[64];
    while (length > 0) {
        uint32_t n = length < 64 ? length : 64;
        for (uint32_t i = 0; i < n; ++i)
            codes[i] = static_cast<uint8_t>(text[i]);
        out.writeCodes(codes, n);
        text += n;
        length -= n;
    }
}

void JsonWriter::writeEscape(uint32_t unit)
{
    static const char HEX[] = "0123456789abcdef";
    char escape[6] = {'\\', 'u', HEX[(unit >> 12) & 0xF], HEX[(unit >> 8) & 0xF], HEX[(unit >> 4) & 0xF],
                      HEX[unit & 0xF]};
    writeAscii(escape, 6);
}

void JsonWriter::writeQuoted(const Wstring& units)
{
    out.writeCode('"');
    const wchar_t* p = units.c_wstr();
    uint32_t length = units.length();
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t unit = static_cast<uint32_t>(p[i]);
        switch (unit) {
        case '"':
            writeAscii("\\\"", 2);
            continue;
        case '\\':
            writeAscii("\\\\", 2);
            continue;
        case '/':
            writeAscii("\\/", 2);
            continue;
        case 0x08:
            writeAscii("\\b", 2);
            continue;
        case 0x09:
            writeAscii("\\t", 2);
            continue;
        case 0x0A:
            writeAscii("\\n", 2);
            continue;
        case 0x0C:
            writeAscii("\\f", 2);
            continue;
        case 0x0D:
            writeAscii("\\r", 2);
            continue;
        default:
            break;
        }
        if (unit < 0x20) {
            writeEscape(unit);
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            // At the end of the string, next is 0, so a trailing high surrogate counts as lone.
            uint32_t next = i + 1 < length ? static_cast<uint32_t>(p[i + 1]) : 0;
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // For D83D followed by DE00, this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                out.writeCode(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
            } else {
                // Lone: only the escape carries it through an encoder.
                writeEscape(unit);
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            writeEscape(unit);
        } else if (unit > 0x10FFFF) {
            out.writeCode(0xFFFD);
        } else {
            out.writeCode(unit);
        }
    }
    out.writeCode('"');
}

} // namespace orrin
