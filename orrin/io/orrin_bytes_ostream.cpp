/*
 * Output stream that writes into a Bytes object through GrowableBufferWriter and keeps its own
 * write position. seek resolves offset and whence against the current length. close and flush have
 * nothing to do.
 */
#include "orrin_bytes_ostream.h"

#include "orrin_growable_buffer_writer.h"

namespace orrin {

// target starts at the object's own member own.
BytesOstream::BytesOstream() : target(&own), position(0) {}

uint32_t BytesOstream::post(const uint8_t* data, uint32_t length)
{
    return GrowableBufferWriter::post(*target, &position, data, length);
}

void BytesOstream::close() {}

void BytesOstream::flush() {}

uint64_t BytesOstream::seek(int64_t offset, int whence)
{
    position = GrowableBufferWriter::seek(position, target->length(), offset, whence);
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
