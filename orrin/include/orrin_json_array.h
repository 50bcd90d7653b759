#ifndef ORRIN_JSON_ARRAY_H
#define ORRIN_JSON_ARRAY_H

#include <cstdint>

#include "orrin_char_reader.h"
#include "orrin_char_writer.h"
#include "orrin_list.h"

namespace orrin {

class JsonValue;
typedef List<JsonValue> JsonValueL;

// A JSON array: its elements in document order in a copy-on-write list, so
// copies share the elements until one of them is changed.
class JsonArray {
public:
    JsonArray();
    JsonArray(const JsonArray& o);
    JsonArray(JsonArray&& o) noexcept;
    JsonArray& operator=(const JsonArray& o);
    JsonArray& operator=(JsonArray&& o) noexcept;
    ~JsonArray();

    const JsonValueL& refValues() const noexcept { return values; }
    JsonValueL& refValues() noexcept { return values; }

    // Clears this array, then reads one (JsonReader); false when the text
    // is not an array, leaving it empty.
    bool parse(CharReader& reader);
    // The indented form (JsonWriter); see JsonValue::write for the arguments.
    void write(CharWriter& writer, int32_t level, int32_t width, int32_t indentChar, const uint32_t* separator,
               uint32_t separatorLength, int32_t flags) const;

private:
    JsonValueL values;
};

} // namespace orrin

// The elements need the whole model; including it here lets this header
// stand alone.
#include "orrin_json_value.h"

#endif
