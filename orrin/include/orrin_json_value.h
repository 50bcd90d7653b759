#ifndef ORRIN_JSON_VALUE_H
#define ORRIN_JSON_VALUE_H

#include <cstdint>

#include "orrin_char_reader.h"
#include "orrin_char_writer.h"
#include "orrin_json_array.h"
#include "orrin_json_number.h"
#include "orrin_json_object.h"
#include "orrin_json_string.h"
#include "orrin_string.h"

namespace orrin {

// One JSON value: a type code and at most one member held inside the value
// itself (no separate allocation). Copying copies the member; arrays and
// objects share their copy-on-write storage between copies.
//
// The accessors of a member raise ErrorCode::ILLEGAL_STATE "The type of the value is not
// <type>: type = %s." (a logic_exception) with the name of the actual type
// when the value holds another type.
class JsonValue {
public:
    enum TYPE : int32_t {
        TYPE_NULL = 0,
        TYPE_BOOLEAN = 1,
        TYPE_STRING = 2,
        TYPE_NUMBER = 3,
        TYPE_ARRAY = 4,
        TYPE_OBJECT = 5,
    };

    // Null.
    JsonValue() noexcept : type(TYPE_NULL) {}
    // A string value from NUL-terminated UTF-8 text.
    JsonValue(const char* utf8);
    JsonValue(const JsonString& value);
    JsonValue(const JsonNumber& value);
    JsonValue(const JsonArray& value);
    JsonValue(const JsonObject& value);
    JsonValue(bool value) noexcept : type(TYPE_BOOLEAN) { boolean = value; }
    JsonValue(const JsonValue& o);
    JsonValue(JsonValue&& o) noexcept;
    ~JsonValue();

    // Self-assignment does nothing; otherwise the old member is released
    // first (the value is Null in between) and the other's copied in.
    JsonValue& operator=(const JsonValue& o);
    JsonValue& operator=(JsonValue&& o) noexcept;

    int32_t getType() const noexcept { return type; }
    // "Null", "Boolean", "String", "Number", "Array", "Object" or "Unknown".
    const char* getTypeName() const noexcept { return getTypeName(type); }
    static const char* getTypeName(int32_t type) noexcept;

    bool getBoolean() const;
    const JsonString& refString() const;
    JsonString& refString();
    const JsonNumber& refNumber() const;
    JsonNumber& refNumber();
    const JsonObject& refObject() const;
    JsonObject& refObject();
    const JsonArray& refArray() const;
    JsonArray& refArray();
    // The elements of an array value.
    const JsonValueL& refValues() const;
    JsonValueL& refValues();

    // Replace the member (the old one is released first).
    void setNull() noexcept;
    void setBoolean(bool value) noexcept;
    void setString(const JsonString& value);
    void setNumber(const JsonNumber& value);
    void setArray(const JsonArray& value);
    void setObject(const JsonObject& value);

    // The string value as UTF-8 without byte-order mark.
    String toString() const;
    // JsonNumber::toInt64 / toUint64 of the number value.
    int64_t toInt64() const;
    uint64_t toUint64() const;

    // Replaces this value by exactly one JSON value read from the reader,
    // which then stands on the character after it; nothing is skipped
    // before or after. Malformed text raises ErrorCode::MALFORMED_DATA "Invalid JSON Value.",
    // containers nested deeper than JsonReader::MAX_DEPTH ErrorCode::MALFORMED_DATA as well;
    // the value is unchanged then.
    void parse(CharReader& reader);
    // The same without raising for malformed text: false, value unchanged.
    bool parseCalmly(CharReader& reader);
    // Writes the value at level 0 with a line feed as line separator and no
    // indentation before it nor line separator after it: every member and
    // element on a line of its own, indented by width indentChar characters
    // per level, a space after each ':' unless width is 0. Containers nested
    // deeper than JsonReader::MAX_DEPTH raise ErrorCode::MALFORMED_DATA (what was written
    // stays written); failures of the writer pass through.
    void write(CharWriter& writer, int32_t width, int32_t indentChar) const;
    // The recursive writer (JsonWriter): level of indentation, flags bit 0
    // (JsonWriter::FLAG_CONTINUE_LINE) for no indentation before the value,
    // bit 1 (JsonWriter::FLAG_NESTED) for no separator after a container.
    void write(CharWriter& writer, int32_t level, int32_t width, int32_t indentChar, const uint32_t* separator,
               uint32_t separatorLength, int32_t flags) const;

private:
    // Raises the type error for the wanted type name.
    [[noreturn]] void raiseType(const char* wanted) const;
    void release() noexcept;
    void copyFrom(const JsonValue& o);
    void moveFrom(JsonValue& o) noexcept;

    int32_t type;
    union {
        bool boolean;
        JsonString string;
        JsonNumber number;
        JsonArray array;
        JsonObject object;
    };
};

} // namespace orrin

#endif
