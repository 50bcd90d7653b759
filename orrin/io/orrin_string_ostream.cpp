#include "orrin_string_ostream.h"

#include "orrin_math_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

StringOstream::StringOstream() : target(&own), position(0) {}

uint32_t StringOstream::post(const uint8_t* data, uint32_t length)
{
    if (length == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(0xAA022, nullptr);
    if (position > UINT32_MAX - length)
        ORRIN_RAISE(0xAA023, nullptr);
    uint32_t size = target->length();
    uint32_t overwrite = 0;
    if (position < size) {
        overwrite = size - position < length ? size - position : length;
        chars area = target->getWritable();
        std::memcpy(reinterpret_cast<uint8_t*>(area.data) + position, data, overwrite);
    }
    if (overwrite < length)
        target->append(reinterpret_cast<const char*>(data + overwrite), length - overwrite);
    position += length;
    return length;
}

void StringOstream::close() {}

void StringOstream::flush() {}

uint64_t StringOstream::seek(int64_t offset, int whence)
{
    const uint32_t length = target->length();
    int64_t origin;
    switch (whence) {
    case 0: origin = 0; break;
    case 1: origin = position; break;
    case 2: origin = length; break;
    default: ORRIN_RAISEF(0x28013, "Invalid seek mode: %d", whence);
    }
    position = static_cast<uint32_t>(MathUtil::addInt64Clamped(origin, offset, 0, length));
    return position;
}

void StringOstream::clear()
{
    target->clear();
}

void StringOstream::reserve(uint32_t length)
{
    target->reserve(length);
}

String* StringOstream::getString()
{
    return target;
}

} // namespace orrin
