#ifndef ORRIN_ETHERNET_MESSAGE_WRITER_H
#define ORRIN_ETHERNET_MESSAGE_WRITER_H

#include "orrin_cbytes.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// Sink of whole Ethernet frames: the pcap writer, the raw-socket writer and
// the application's throttling writers all take one complete frame at a
// time. A sink is used by one thread at a time unless it says otherwise.
class EthernetMessageWriter {
public:
    // Writes one whole frame of length bytes. Every concrete sink implements it.
    virtual void writeMessage(const uint8_t* frame, uint32_t length) = 0;
    virtual ~EthernetMessageWriter() {}
    // Releases whatever the sink writes to; errors of a final write raise here.
    virtual void close() = 0;
    // The same frame through an untyped pointer; forwards to the first form.
    // Frame builders and forwarding writers call this form, so a sink that
    // forwards runs the next sink's own first form (its throttle, say).
    virtual void writeMessage(const void* frame, uint32_t length);
    // The frame of a byte view; forwards to the first form.
    virtual void writeMessage(const cbytes& frame);
    // Pushes out anything buffered.
    virtual void flush() = 0;
};

typedef smart_ptr<EthernetMessageWriter> EthernetMessageWriterPtr;

} // namespace orrin

#endif
