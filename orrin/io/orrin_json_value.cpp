/*
 * Implements a JSON value as a tagged union, where type says which one of boolean, string, number,
 * array or object is live. The constructors place the member with placement new and set type only
 * afterwards. release destroys the live member and leaves the value Null. copyFrom and moveFrom
 * build a member from another value and expect nothing to be live. The accessors raise
 * ILLEGAL_STATE when the type does not match. parse and write delegate to JsonReader and
 * JsonWriter.
 */
#include "orrin_json_value.h"

#include <new>
#include <utility>

#include "orrin_json_reader.h"
#include "orrin_json_writer.h"
#include "orrin_system.h"

namespace orrin {

// type is set only after the member has been built, so it never names a member that was not
// constructed.
JsonValue::JsonValue(const char* utf8) : type(TYPE_NULL)
{
    new (&string) JsonString(utf8);
    type = TYPE_STRING;
}

JsonValue::JsonValue(const JsonString& value) : type(TYPE_NULL)
{
    new (&string) JsonString(value);
    type = TYPE_STRING;
}

JsonValue::JsonValue(const JsonNumber& value) : type(TYPE_NULL)
{
    new (&number) JsonNumber(value);
    type = TYPE_NUMBER;
}

JsonValue::JsonValue(const JsonArray& value) : type(TYPE_NULL)
{
    new (&array) JsonArray(value);
    type = TYPE_ARRAY;
}

JsonValue::JsonValue(const JsonObject& value) : type(TYPE_NULL)
{
    new (&object) JsonObject(value);
    type = TYPE_OBJECT;
}

// type starts as Null because copyFrom assumes no member is live.
JsonValue::JsonValue(const JsonValue& o) : type(TYPE_NULL)
{
    copyFrom(o);
}

JsonValue::JsonValue(JsonValue&& o) noexcept : type(TYPE_NULL)
{
    moveFrom(o);
}

JsonValue::~JsonValue()
{
    release();
}

// Without the self check, release would destroy the source before copyFrom reads it.
JsonValue& JsonValue::operator=(const JsonValue& o)
{
    if (this != &o) {
        release();
        copyFrom(o);
    }
    return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& o) noexcept
{
    if (this != &o) {
        release();
        moveFrom(o);
    }
    return *this;
}

const char* JsonValue::getTypeName(int32_t type) noexcept
{
    switch (type) {
    case TYPE_NULL:
        return "Null";
    case TYPE_BOOLEAN:
        return "Boolean";
    case TYPE_STRING:
        return "String";
    case TYPE_NUMBER:
        return "Number";
    case TYPE_ARRAY:
        return "Array";
    case TYPE_OBJECT:
        return "Object";
    default:
        return "Unknown";
    }
}

// Reports the requested type together with the actual type name.
void JsonValue::raiseType(const char* wanted) const
{
    ORRIN_RAISEF(ErrorCode::ILLEGAL_STATE, "The type of the value is not %s: type = %s.", wanted, getTypeName());
}

bool JsonValue::getBoolean() const
{
    if (type != TYPE_BOOLEAN)
        raiseType("boolean");
    return boolean;
}

const JsonString& JsonValue::refString() const
{
    if (type != TYPE_STRING)
        raiseType("string");
    return string;
}

JsonString& JsonValue::refString()
{
    if (type != TYPE_STRING)
        raiseType("string");
    return string;
}

const JsonNumber& JsonValue::refNumber() const
{
    if (type != TYPE_NUMBER)
        raiseType("number");
    return number;
}

JsonNumber& JsonValue::refNumber()
{
    if (type != TYPE_NUMBER)
        raiseType("number");
    return number;
}

const JsonObject& JsonValue::refObject() const
{
    if (type != TYPE_OBJECT)
        raiseType("object");
    return object;
}

JsonObject& JsonValue::refObject()
{
    if (type != TYPE_OBJECT)
        raiseType("object");
    return object;
}

const JsonArray& JsonValue::refArray() const
{
    if (type != TYPE_ARRAY)
        raiseType("array");
    return array;
}

JsonArray& JsonValue::refArray()
{
    if (type != TYPE_ARRAY)
        raiseType("array");
    return array;
}

// Goes through refArray, so a value that is not an array raises with "array".
const JsonValueL& JsonValue::refValues() const
{
    return refArray().refValues();
}

JsonValueL& JsonValue::refValues()
{
    return refArray().refValues();
}

// release already leaves the value as TYPE_NULL.
void JsonValue::setNull() noexcept
{
    release();
}

// release first destroys any string or container that is held.
void JsonValue::setBoolean(bool value) noexcept
{
    release();
    boolean = value;
    type = TYPE_BOOLEAN;
}

void JsonValue::setString(const JsonString& value)
{
    // A copy first: value may live inside this very member.
    JsonValue copy(value);
    *this = std::move(copy);
}

// The same copy-first rule applies here, to setArray and to setObject. For example,
// setArray(refValues()[0].refArray()) would otherwise destroy its own argument inside release
// before copying it.
void JsonValue::setNumber(const JsonNumber& value)
{
    JsonValue copy(value);
    *this = std::move(copy);
}

void JsonValue::setArray(const JsonArray& value)
{
    JsonValue copy(value);
    *this = std::move(copy);
}

void JsonValue::setObject(const JsonObject& value)
{
    JsonValue copy(value);
    *this = std::move(copy);
}

// Raises unless the value is a string, then converts its UTF-16 text to UTF-8.
String JsonValue::toString() const
{
    return refString().refWstring().toUtf8n();
}

int64_t JsonValue::toInt64() const
{
    return refNumber().toInt64();
}

uint64_t JsonValue::toUint64() const
{
    return refNumber().toUint64();
}

// readValue moves a result in only on success, so *this is unchanged when the raise happens. Too
// deep nesting gets its own message.
void JsonValue::parse(CharReader& reader)
{
    JsonReader parser(reader);
    if (!parser.readValue(*this)) {
        if (parser.isTooDeep())
            ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "JSON value nests deeper than %u levels.", JsonReader::MAX_DEPTH);
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid JSON Value.");
    }
}

// Returns false instead of raising, and leaves *this unchanged on failure.
bool JsonValue::parseCalmly(CharReader& reader)
{
    JsonReader parser(reader);
    return parser.readValue(*this);
}

// Writes at level 0, with a line feed between lines. CONTINUE_LINE means no indent before the top
// value, and NESTED means no separator after it.
void JsonValue::write(CharWriter& writer, int32_t width, int32_t indentChar) const
{
    write(writer, 0, width, indentChar, JsonWriter::NEWLINE, JsonWriter::NEWLINE_LENGTH,
          JsonWriter::FLAG_CONTINUE_LINE | JsonWriter::FLAG_NESTED);
}

void JsonValue::write(CharWriter& writer, int32_t level, int32_t width, int32_t indentChar,
                      const uint32_t* separator, uint32_t separatorLength, int32_t flags) const
{
    JsonWriter(writer, width, indentChar, separator, separatorLength).writeValue(*this, level, flags);
}

// type is reset before the destructor runs, so release can be called again safely.
void JsonValue::release() noexcept
{
    int32_t old = type;
    type = TYPE_NULL;
    switch (old) {
    case TYPE_STRING:
        string.~JsonString();
        break;
    case TYPE_NUMBER:
        number.~JsonNumber();
        break;
    case TYPE_ARRAY:
        array.~JsonArray();
        break;
    case TYPE_OBJECT:
        object.~JsonObject();
        break;
    default:
        break;
    }
}

// Precondition: no member of this value is live. type is copied last, once the member exists.
void JsonValue::copyFrom(const JsonValue& o)
{
    switch (o.type) {
    case TYPE_BOOLEAN:
        boolean = o.boolean;
        break;
    case TYPE_STRING:
        new (&string) JsonString(o.string);
        break;
    case TYPE_NUMBER:
        new (&number) JsonNumber(o.number);
        break;
    case TYPE_ARRAY:
        new (&array) JsonArray(o.array);
        break;
    case TYPE_OBJECT:
        new (&object) JsonObject(o.object);
        break;
    default:
        break;
    }
    type = o.type;
}

// A number is copied rather than moved. The source is then released, so a moved-from value is
// Null.
void JsonValue::moveFrom(JsonValue& o) noexcept
{
    switch (o.type) {
    case TYPE_BOOLEAN:
        boolean = o.boolean;
        break;
    case TYPE_STRING:
        new (&string) JsonString(std::move(o.string));
        break;
    case TYPE_NUMBER:
        new (&number) JsonNumber(o.number);
        break;
    case TYPE_ARRAY:
        new (&array) JsonArray(std::move(o.array));
        break;
    case TYPE_OBJECT:
        new (&object) JsonObject(std::move(o.object));
        break;
    default:
        break;
    }
    type = o.type;
    o.release();
}

} // namespace orrin
