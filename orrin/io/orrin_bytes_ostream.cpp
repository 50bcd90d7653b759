#include "orrin_bytes_ostream.h"

#include "orrin_math_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

BytesOstream::BytesOstream() : target(&own), position(0) {}

uint32_t BytesOstream::post(const uint8_t* data, uint32_t length)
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
        bytes area = target->getWritable();
        std::memcpy(area.data + position, data, overwrite);
    }
    if (overwrite < length)
        target->append(data + overwrite, length - overwrite);
    position += length;
    return length;
}

void BytesOstream::close() {}

void BytesOstream::flush() {}

uint64_t BytesOstream::seek(int64_t offset, int whence)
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

void BytesOstream::clear()
{
    target->clear();
}

void BytesOstream::reserve(uint32_t length)
{
    target->reserve(length);
}

Bytes* BytesOstream::getBytes()
{
    return target;
}

} // namespace orrin
