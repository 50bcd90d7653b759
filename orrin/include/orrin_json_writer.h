#ifndef ORRIN_JSON_WRITER_H
#define ORRIN_JSON_WRITER_H

#include <cstdint>

#include "orrin_char_writer.h"
#include "orrin_json_value.h"
#include "orrin_noncopyable.h"

namespace orrin {

// Writes the value model as indented JSON text to a character writer that
// takes Unicode code points (writeCode). Level k is indented by k × width
// copies of the indentation character. Scalars never get a line separator
// after them; a container gets one unless FLAG_NESTED is set, and its
// members and elements each start a line of their own. Object members go in
// key order, each as the key, ':', a space (left out only when width is 0
// and the separator is empty) and the value on the same line.
//
// Strings are written so that JsonReader reads back the same units: the
// quote, backslash and slash escaped, BS/HT/LF/FF/CR as \b \t \n \f \r,
// other units below 0x20 as \u00xx, a surrogate pair as its one character,
// and a lone surrogate as its \uxxxx escape. Numbers: a real in the
// DoubleUtil::toString form, a big integer in decimal, otherwise '-' (not
// for 0) and the magnitude.
//
// Containers nested deeper than JsonReader::MAX_DEPTH raise ErrorCode::MALFORMED_DATA;
// whatever was written before stays written. Failures of the character
// writer pass through.
class JsonWriter : private noncopyable {
public:
    // No indentation before the value: it continues the current line.
    static constexpr int32_t FLAG_CONTINUE_LINE = 1;
    // No line separator after the value.
    static constexpr int32_t FLAG_NESTED = 2;
    // The default line separator, one line feed.
    static const uint32_t NEWLINE[1];
    static constexpr uint32_t NEWLINE_LENGTH = 1;

    // A null separator with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED; a negative
    // width counts as 0.
    JsonWriter(CharWriter& writer, int32_t width, int32_t indentChar, const uint32_t* separator,
               uint32_t separatorLength);

    void writeValue(const JsonValue& value, int32_t level, int32_t flags);
    void writeString(const JsonString& value, int32_t level, int32_t flags);
    void writeNumber(const JsonNumber& value, int32_t level, int32_t flags);
    void writeArray(const JsonArray& value, int32_t level, int32_t flags);
    void writeObject(const JsonObject& value, int32_t level, int32_t flags);

private:
    void indent(int32_t level);
    void newline();
    void writeAscii(const char* text, uint32_t length);
    void writeQuoted(const Wstring& units);
    void writeEscape(uint32_t unit);
    void enter();

    CharWriter& out;
    uint32_t width;
    uint32_t indentChar;
    const uint32_t* separator;
    uint32_t separatorLength;
    uint32_t depth;
};

} // namespace orrin

#endif
