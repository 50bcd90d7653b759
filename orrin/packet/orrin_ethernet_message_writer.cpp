/*
 * Forwards the untyped-pointer and byte-span overloads to the byte-pointer overload.
 */
#include "orrin_ethernet_message_writer.h"

namespace orrin {

void EthernetMessageWriter::writeMessage(const void* frame, uint32_t length)
{
    writeMessage(static_cast<const uint8_t*>(frame), length);
}

void EthernetMessageWriter::writeMessage(const cbytes& frame)
{
    writeMessage(frame.data, frame.length);
}

} // namespace orrin
