/*
 * Adapts an Istream to BufferedInput. The inner stream is the callback context, and readx reads
 * into data or skips when data is null. read, skip and peek go to the buffer. The end is reached
 * only when the buffer is empty and the inner stream is at its end.
 */
#include "orrin_buffered_istream.h"

#include "orrin_system.h"

namespace orrin {

// Runs inside the initializer list, so the buffer is never built with a null context.
Istream* BufferedIstream::requireInner(const IstreamPtr& inner)
{
    if (inner.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    return inner.peek();
}

BufferedIstream::BufferedIstream(IstreamPtr innerStream, uint32_t blockSize, uint32_t directThreshold)
    : inner(innerStream), input(requireInner(innerStream), &readx, blockSize, directThreshold)
{
}

uint32_t BufferedIstream::readx(void* context, uint8_t* data, uint32_t length)
{
    if (context == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    auto* stream = static_cast<Istream*>(context);
    return data != nullptr ? stream->read(data, length) : stream->skip(length);
}

bool BufferedIstream::isEnd() const
{
    return input.isEmpty() && inner->isEnd();
}

uint32_t BufferedIstream::read(uint8_t* data, uint32_t length)
{
    return input.read(data, length);
}

uint32_t BufferedIstream::skip(uint32_t length)
{
    return input.skip(length);
}

cbytes BufferedIstream::peek(uint32_t length)
{
    return input.peek(length);
}

} // namespace orrin
