/*
 * Wraps a map of keys to JSON values and gives three ways to read it: lookups that raise when a
 * key is missing, lookups that return nullptr, and calm ones that return an empty result without
 * raising. Text enters through parse, which clears the map and hands it to JsonReader. Output
 * leaves through write, which builds a JsonWriter for the single call. The special members are
 * defaulted here, where JsonValue is a complete type, because the map holds JsonValue by value.
 */
#include "orrin_json_object.h"

#include <utility>

#include "orrin_json_reader.h"
#include "orrin_json_writer.h"
#include "orrin_system.h"

namespace orrin {

// Defined here, where JsonValue is complete.
JsonObject::JsonObject() = default;
JsonObject::JsonObject(const JsonObject& o) = default;
JsonObject::JsonObject(JsonObject&& o) noexcept = default;
JsonObject& JsonObject::operator=(const JsonObject& o) = default;
JsonObject& JsonObject::operator=(JsonObject&& o) noexcept = default;
JsonObject::~JsonObject() = default;

bool JsonObject::hasValue(const Wstring& key) const
{
    return members.contains(key);
}

const JsonValue* JsonObject::findValue(const Wstring& key) const
{
    return members.get(key);
}

// A missing key raises NOT_FOUND, with the key converted to UTF-8 for the message.
const JsonValue& JsonObject::getValue(const Wstring& key) const
{
    const JsonValue* value = members.get(key);
    if (value == nullptr) {
        String name = key.toUtf8n();
        ORRIN_RAISEF(ErrorCode::NOT_FOUND, "No value found for '%s'.", name.c_str());
    }
    return *value;
}

// Returns nullptr only when the key is absent. A key that is present with another type raises
// ILLEGAL_STATE through refNumber. findObject and findArray behave the same way.
const JsonNumber* JsonObject::findNumber(const Wstring& key) const
{
    const JsonValue* value = members.get(key);
    return value == nullptr ? nullptr : &value->refNumber();
}

const JsonObject* JsonObject::findObject(const Wstring& key) const
{
    const JsonValue* value = members.get(key);
    return value == nullptr ? nullptr : &value->refObject();
}

const JsonArray* JsonObject::findArray(const Wstring& key) const
{
    const JsonValue* value = members.get(key);
    return value == nullptr ? nullptr : &value->refArray();
}

// Both a missing key and a value that is not a string raise NOT_FOUND. The missing key is reported
// through getValue.
String JsonObject::valueToString(const Wstring& key) const
{
    const JsonValue& value = getValue(key);
    if (value.getType() != JsonValue::TYPE_STRING) {
        String name = key.toUtf8n();
        cstring span = name;
        ORRIN_RAISEF(ErrorCode::NOT_FOUND, "'%a' doesn't have a string value: type = %s", &span, value.getTypeName());
    }
    return value.toString();
}

// Never raises. An absent key and a value that is not a string both give the String built from a
// null pointer.
String JsonObject::valueToStringCalmly(const Wstring& key) const
{
    const JsonValue* value = members.get(key);
    if (value == nullptr || value->getType() != JsonValue::TYPE_STRING)
        return String(static_cast<const char*>(nullptr));
    return value->toString();
}

// An absent key gives defaultValue. A value that is not a number raises NOT_FOUND. For a number,
// 4294967295 is returned as is, and 4294967296 passes toUint64E but raises ABOVE_LIMIT here.
uint32_t JsonObject::valueToUint32E(const Wstring& key, uint32_t defaultValue) const
{
    const JsonValue* value = members.get(key);
    if (value == nullptr)
        return defaultValue;
    if (value->getType() != JsonValue::TYPE_NUMBER) {
        String name = key.toUtf8n();
        cstring span = name;
        ORRIN_RAISEF(ErrorCode::NOT_FOUND, "'%a' doesn't have a number value: type = %s", &span, value->getTypeName());
    }
    uint64_t result = value->refNumber().toUint64E();
    if (result > 0xFFFFFFFFu)
        ORRIN_RAISE(ErrorCode::ABOVE_LIMIT, "The number exceeds the max limit of uint32_t.");
    return static_cast<uint32_t>(result);
}

JsonValue& JsonObject::operator[](const Wstring& key)
{
    return members[key];
}

void JsonObject::put(const Wstring& key, const JsonValue& value)
{
    // A copy first: value may be a member of this very object.
    JsonValue copy(value);
    members[key] = std::move(copy);
}

// The value is moved straight in, so no copy is needed.
void JsonObject::put(const Wstring& key, JsonValue&& value)
{
    members[key] = std::move(value);
}

// JsonReader::readObject moves its result in only on success, so after a failure this object is
// left empty.
bool JsonObject::parse(CharReader& reader)
{
    members.clear();
    return JsonReader(reader).readObject(*this);
}

// Any separator/separatorLength pair is accepted here, but the JsonWriter constructor raises
// ARGUMENT_REQUIRED for a null separator with a non-zero length.
void JsonObject::write(CharWriter& writer, int32_t level, int32_t width, int32_t indentChar,
                       const uint32_t* separator, uint32_t separatorLength, int32_t flags) const
{
    JsonWriter(writer, width, indentChar, separator, separatorLength).writeObject(*this, level, flags);
}

} // namespace orrin
