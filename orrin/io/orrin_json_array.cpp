/*
 * Connects JsonArray to the JSON reader and writer: parse empties the array and lets a JsonReader
 * fill it, and write passes the formatting options to a JsonWriter.
 */
#include "orrin_json_array.h"

#include <utility>

#include "orrin_json_reader.h"
#include "orrin_json_writer.h"

namespace orrin {

// Defined here, where JsonValue is complete.
JsonArray::JsonArray() = default;
JsonArray::JsonArray(const JsonArray& o) = default;
JsonArray::JsonArray(JsonArray&& o) noexcept = default;
JsonArray& JsonArray::operator=(const JsonArray& o) = default;
JsonArray& JsonArray::operator=(JsonArray&& o) noexcept = default;
JsonArray::~JsonArray() = default;

bool JsonArray::parse(CharReader& reader)
{
    // Clearing first means old elements never mix with parsed ones; the result comes from
    // readArray.
    values.clear();
    return JsonReader(reader).readArray(*this);
}

void JsonArray::write(CharWriter& writer, int32_t level, int32_t width, int32_t indentChar,
                      const uint32_t* separator, uint32_t separatorLength, int32_t flags) const
{
    JsonWriter(writer, width, indentChar, separator, separatorLength).writeArray(*this, level, flags);
}

} // namespace orrin
