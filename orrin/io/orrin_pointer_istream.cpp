/*
 * Reads from a byte view the stream does not own, with a position that read, skip and seek move
 * within [0, length]. replace points the stream at a new view and starts again from its first
 * byte.
 */
#include "orrin_pointer_istream.h"

#include "orrin_math_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

PointerIstream::PointerIstream(const cbytes& view) : data(view.data), length(view.length), position(0) {}

bool PointerIstream::isEnd() const
{
    return position >= length;
}

uint32_t PointerIstream::read(uint8_t* target, uint32_t n)
{
    // The request is clamped to what is left, so reading at the end returns 0 even with a null
    // target.
    uint32_t left = length - position;
    if (n > left)
        n = left;
    if (n == 0)
        return 0;
    if (target == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    std::memcpy(target, data + position, n);
    position += n;
    return n;
}

uint32_t PointerIstream::skip(uint32_t n)
{
    uint32_t left = length - position;
    if (n > left)
        n = left;
    position += n;
    return n;
}

// The requested size is ignored, and the whole unread rest of the view is returned without moving
// the position.
cbytes PointerIstream::peek(uint32_t)
{
    return cbytes(data + position, length - position);
}

uint64_t PointerIstream::seek(int64_t offset, int whence)
{
    int64_t origin;
    // whence 0, 1 and 2 measure from the start, the current position and the end. Any other value
    // raises INVALID_ARGUMENT.
    switch (whence) {
    case 0: origin = 0; break;
    case 1: origin = position; break;
    case 2: origin = length; break;
    default: ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid seek mode: %d", whence);
    }
    // The result is clamped to [0, length], so seeking before the start or past the end stops at
    // that bound.
    position = static_cast<uint32_t>(MathUtil::addInt64Clamped(origin, offset, 0, length));
    return position;
}

void PointerIstream::replace(const cbytes& view)
{
    data = view.data;
    length = view.length;
    position = 0;
}

void PointerIstream::replace(const uint8_t* p, uint32_t n)
{
    if (p == nullptr && n != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    replace(cbytes(p, n));
}

} // namespace orrin
