/*
 * Writes bytes into a String, its own member unless retargeted, at a position that seek can move.
 * Posting and seeking go through GrowableBufferWriter, and close and flush do nothing because
 * nothing is held back.
 */
#include "orrin_string_ostream.h"

#include "orrin_growable_buffer_writer.h"

namespace orrin {

StringOstream::StringOstream() : target(&own), position(0) {}

uint32_t StringOstream::post(const uint8_t* data, uint32_t length)
{
    return GrowableBufferWriter::post(*target, &position, data, length);
}

void StringOstream::close() {}

void StringOstream::flush() {}

uint64_t StringOstream::seek(int64_t offset, int whence)
{
    position = GrowableBufferWriter::seek(position, target->length(), offset, whence);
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
