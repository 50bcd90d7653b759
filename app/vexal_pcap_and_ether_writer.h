#ifndef VEXAL_PCAP_AND_ETHER_WRITER_H
#define VEXAL_PCAP_AND_ETHER_WRITER_H

#include "vexal_ether_writer.h"

#include "orrin_pcap_writer.h"
#include "orrin_primitive_mutex.h"

namespace vexal {

// The engine's one frame writer: applies the engine-wide line speed (its
// throttle lock, held while it sleeps, makes every unit wait together) and
// feeds each frame, under a second lock, first to the pcap writer and then
// to the interface writer. Either sink may be missing; an operation then
// does nothing for it. A failing pcap write keeps the frame off the
// interface too. Lock order: throttle lock, then output lock.
//
// Once a stop is requested (StopRequest) every further frame raises
// orrin::ErrorCode::CANCELLED instead of being written, so that a stopped run
// ends on a frame boundary.
class PcapAndEtherWriter : public EtherWriter {
public:
    // No sinks, line speed 0.
    PcapAndEtherWriter();
    ~PcapAndEtherWriter() override;

    // Replace a sink (empty pointers remove it).
    void setPcapWriter(const orrin::smart_ptr<orrin::PcapWriter>& writer);
    void setEtherWriter(const orrin::EthernetMessageWriterPtr& writer);

    // Closes and drops the pcap writer, then the interface writer; both are
    // closed even when the first fails, whose error is then raised.
    void close() override;
    // Flushes the pcap writer, then the interface writer.
    void flush() override;
    // Null frame with a length raises orrin::ErrorCode::ARGUMENT_REQUIRED;
    // after a stop request orrin::ErrorCode::CANCELLED.
    void writeUncontrolledMessage(const uint8_t* frame, uint32_t length) override;
    // The frames handed to the sinks without error so far.
    uint64_t getFrameCount();
    // Without interface output the capture clock jumps by ms and no time
    // passes; with it the calling thread sleeps ms for real, outside the
    // output lock, and the capture clock follows the real time.
    void drift(uint32_t ms) override;

private:
    // Held for one frame at a time by every unit's thread: a plain mutex,
    // which spins a little before it sleeps (never taken twice by one thread).
    orrin::PrimitiveMutex outputLock;
    orrin::smart_ptr<orrin::PcapWriter> pcapWriter;
    orrin::EthernetMessageWriterPtr interfaceWriter;
    uint64_t frameCount;
};

} // namespace vexal

#endif
