/*
 * Writes into a caller-supplied byte area, moving next forward and shrinking free with each post.
 * A request larger than the room left raises an error rather than writing part of it. close and
 * flush have nothing to do, because the bytes land in the area directly.
 */
#include "orrin_pointer_ostream.h"

#include "orrin_math_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

PointerOstream::PointerOstream(uint8_t* data, uint32_t length) : next(data), free(length), position(0)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

// Unlike the pointer form, this constructor does not check the area for a null pointer.
PointerOstream::PointerOstream(const bytes& area) : next(area.data), free(area.length), position(0) {}

uint32_t PointerOstream::post(const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // All or nothing: Ostream::write would loop on a partial take, so an overflow fails before any
    // byte is copied.
    if (length > free)
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, "No enough output buffer.");
    // Zero-length posts return 0. Ostream::write never posts an empty piece, so this does not
    // raise its no-progress error.
    if (length == 0)
        return 0;
    std::memcpy(next, data, length);
    next += length;
    free -= length;
    return length;
}

void PointerOstream::close() {}

void PointerOstream::flush() {}

uint64_t PointerOstream::seek(int64_t offset, int whence)
{
    int64_t origin;
    switch (whence) {
    case 0: origin = 0; break;
    case 1: origin = position; break;
    case 2: origin = free; break;
    default: ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid seek mode: %d", whence);
    }
    position = static_cast<uint32_t>(MathUtil::addInt64Clamped(origin, offset, 0, free));
    return position;
}

// The stream continues into the new area, with its first byte as the next byte written.
void PointerOstream::replace(const bytes& area)
{
    next = area.data;
    free = area.length;
}

void PointerOstream::replace(uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    replace(bytes(data, length));
}

} // namespace orrin
