#ifndef ORRIN_JSON_OBJECT_H
#define ORRIN_JSON_OBJECT_H

#include <cstdint>

#include "orrin_char_reader.h"
#include "orrin_char_writer.h"
#include "orrin_map.h"
#include "orrin_string.h"
#include "orrin_wstring.h"

namespace orrin {

class JsonArray;
class JsonNumber;
class JsonValue;

// A JSON object: members in a copy-on-write map ordered by Wstring's
// unit-by-unit order, so iteration and writing go in key order, not in the
// order of the source text. A key is present at most once.
//
// Raises: a missing key ErrorCode::NOT_FOUND "No value found for '%s'."; a member of the
// wrong type the type errors of JsonValue (ErrorCode::ILLEGAL_STATE); the conversions their
// range errors (JsonNumber).
class JsonObject {
public:
    typedef Map<Wstring, JsonValue> ValueMap;

    JsonObject();
    JsonObject(const JsonObject& o);
    JsonObject(JsonObject&& o) noexcept;
    JsonObject& operator=(const JsonObject& o);
    JsonObject& operator=(JsonObject&& o) noexcept;
    ~JsonObject();

    const ValueMap& refMap() const noexcept { return members; }
    ValueMap& refMap() noexcept { return members; }

    bool hasValue(const Wstring& key) const;
    // Null when the key is missing.
    const JsonValue* findValue(const Wstring& key) const;
    // A missing key raises ErrorCode::NOT_FOUND "No value found for '%s'." (key as UTF-8).
    const JsonValue& getValue(const Wstring& key) const;
    // Null when the key is missing; a member of another type raises the
    // type error.
    const JsonNumber* findNumber(const Wstring& key) const;
    const JsonObject* findObject(const Wstring& key) const;
    const JsonArray* findArray(const Wstring& key) const;
    // The UTF-8 text of a string member; missing: getValue's error; another
    // type: ErrorCode::NOT_FOUND "'%a' doesn't have a string value: type = %s".
    String valueToString(const Wstring& key) const;
    // The UTF-8 text of a string member, else a null String; never raises
    // for a missing key or another type.
    String valueToStringCalmly(const Wstring& key) const;
    // defaultValue when the key is missing; a number through
    // JsonNumber::toUint64E, above 4294967295 raising ErrorCode::ABOVE_LIMIT "The number
    // exceeds the max limit of uint32_t."; another type ErrorCode::NOT_FOUND "'%a'
    // doesn't have a number value: type = %s".
    uint32_t valueToUint32E(const Wstring& key, uint32_t defaultValue) const;

    // The member, a Null one inserted first when the key is missing.
    JsonValue& operator[](const Wstring& key);
    // Inserts the pair, or assigns the value to the present key.
    void put(const Wstring& key, const JsonValue& value);
    void put(const Wstring& key, JsonValue&& value);

    // Clears this object, then reads one (JsonReader); false when the text
    // is not an object, leaving it empty. A repeated key keeps its last value.
    bool parse(CharReader& reader);
    // The indented form, members in key order (JsonWriter); see
    // JsonValue::write for the arguments.
    void write(CharWriter& writer, int32_t level, int32_t width, int32_t indentChar, const uint32_t* separator,
               uint32_t separatorLength, int32_t flags) const;

private:
    ValueMap members;
};

} // namespace orrin

// The members need the whole model; including it here lets this header
// stand alone.
#include "orrin_json_value.h"

#endif
