/*
 * Reads one quoted JSON string through JsonReader after clearing the text, and writes it back
 * through a JsonWriter built for the single call.
 */
#include "orrin_json_string.h"

#include "orrin_json_reader.h"
#include "orrin_json_writer.h"

namespace orrin {

bool JsonString::parse(CharReader& reader)
{
    text.clear();
    return JsonReader(reader).readString(*this);
}

void JsonString::write(CharWriter& writer, int32_t level, int32_t width, int32_t indentChar,
                       const uint32_t* separator, uint32_t separatorLength, int32_t flags) const
{
    JsonWriter(writer, width, indentChar, separator, separatorLength).writeString(*this, level, flags);
}

} // namespace orrin
