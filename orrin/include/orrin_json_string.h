#ifndef ORRIN_JSON_STRING_H
#define ORRIN_JSON_STRING_H

#include <cstdint>

#include "orrin_char_reader.h"
#include "orrin_char_writer.h"
#include "orrin_wstring.h"

namespace orrin {

// A JSON string: the UTF-16 code units exactly as the text escaped them, so
// a lone surrogate written as a backslash-u escape survives a read-write
// round trip unit for unit. Characters above U+FFFF are surrogate pairs.
class JsonString {
public:
    JsonString() = default;
    // The UTF-16 form of NUL-terminated UTF-8 text (null gives a null text).
    JsonString(const char* utf8) : text(utf8) {}
    explicit JsonString(const Wstring& units) : text(units) {}
    JsonString(const JsonString& o) = default;
    JsonString(JsonString&& o) noexcept = default;
    JsonString& operator=(const JsonString& o) = default;
    JsonString& operator=(JsonString&& o) noexcept = default;

    const Wstring& refWstring() const noexcept { return text; }
    Wstring& refWstring() noexcept { return text; }

    // Clears this string, then reads one quoted string (JsonReader);
    // false when the text is not one, leaving the string empty.
    bool parse(CharReader& reader);
    // The quoted form (JsonWriter); see JsonValue::write for the arguments.
    void write(CharWriter& writer, int32_t level, int32_t width, int32_t indentChar, const uint32_t* separator,
               uint32_t separatorLength, int32_t flags) const;

private:
    Wstring text;
};

} // namespace orrin

#endif
