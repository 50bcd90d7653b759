/*
 * Reads and skips from an inner stream but stops after a fixed number of bytes, counting what has
 * passed in count. Reaching the limit counts as the end, and later reads and skips return 0. An
 * inner stream that gives nothing before the limit is reached raises NO_MORE_DATA instead.
 */
#include "orrin_limited_istream.h"

#include "orrin_system.h"

namespace orrin {

LimitedIstream::LimitedIstream(IstreamPtr innerStream, uint64_t maximum) : inner(innerStream), limit(maximum), count(0)
{
    // The inner stream is required, because read and skip call it without checking.
    if (inner.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Input stream is required.");
}

bool LimitedIstream::isEnd() const
{
    return count >= limit;
}

uint32_t LimitedIstream::cut(uint32_t length) const
{
    // The read and skip paths never add more than cut allows, so count stays at or below limit and
    // this cannot wrap. Example: limit 100, count 90, length 32 gives 10.
    uint64_t left = limit - count;
    return left < length ? static_cast<uint32_t>(left) : length;
}

uint32_t LimitedIstream::read(uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // At the limit the request is 0, and the call returns before touching the inner stream.
    uint32_t request = cut(length);
    if (request == 0)
        return 0;
    uint32_t n = inner->read(data, request);
    // Zero bytes for a non-zero request means the inner stream ended short of the limit.
    if (n == 0)
        ORRIN_RAISEF(ErrorCode::NO_MORE_DATA, "No more data: %Qu/%Qu.", count, limit);
    count += n;
    return n;
}

uint32_t LimitedIstream::skip(uint32_t length)
{
    // Skip follows the same rules as read, including the error when the inner stream runs dry
    // early.
    uint32_t request = cut(length);
    if (request == 0)
        return 0;
    uint32_t n = inner->skip(request);
    if (n == 0)
        ORRIN_RAISEF(ErrorCode::NO_MORE_DATA, "No more data: %Qu/%Qu.", count, limit);
    count += n;
    return n;
}

} // namespace orrin
