/*
 * Reads bytes out of a String it holds, tracking a cursor and the count of bytes after it. replace
 * rebinds both to the start of a new text, and seek recomputes them from a clamped position.
 */
#include "orrin_string_istream.h"

#include "orrin_math_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

StringIstream::StringIstream(const String& source) : text(source), current(nullptr), remaining(0)
{
    replace(source);
}

bool StringIstream::isEnd() const
{
    return remaining == 0;
}

uint32_t StringIstream::read(uint8_t* target, uint32_t n)
{
    if (n > remaining)
        n = remaining;
    if (n == 0)
        return 0;
    if (target == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    std::memcpy(target, current, n);
    current += n;
    remaining -= n;
    return n;
}

uint32_t StringIstream::skip(uint32_t n)
{
    if (n > remaining)
        n = remaining;
    current += n;
    remaining -= n;
    return n;
}

// The requested count is ignored; the whole unread rest is returned and the cursor does not move.
cbytes StringIstream::peek(uint32_t)
{
    return cbytes(reinterpret_cast<const uint8_t*>(current), remaining);
}

uint64_t StringIstream::seek(int64_t offset, int whence)
{
    const uint32_t length = text.length();
    int64_t origin;
    switch (whence) {
    case 0: origin = 0; break;
    // The current position is the length minus what is left to read.
    case 1: origin = length - remaining; break;
    case 2: origin = length; break;
    default: ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid seek mode: %d", whence);
    }
    // The target is clamped to 0..length, so a seek before the start or past the end lands on an
    // edge; e.g. length 10, origin 8 and offset 5 give 10.
    auto position = static_cast<uint32_t>(MathUtil::addInt64Clamped(origin, offset, 0, length));
    current = text.c_str() + position;
    remaining = length - position;
    return position;
}

void StringIstream::replace(const String& source)
{
    text = source;
    // A writable view unshares, so the bytes read cannot change under us
    // through another holder of the block.
    chars own = text.getWritable();
    current = own.data != nullptr ? own.data : text.c_str();
    remaining = own.length;
}

} // namespace orrin
