/*
 * Sends each frame to a pcap writer and an interface writer, both optional, under one lock, and
 * counts the frames. It also advances the pcap timestamps, or really sleeps, when time drifts.
 * Close closes and drops both writers and raises the first failure after both have been tried.
 */
#include "vexal_pcap_and_ether_writer.h"

#include "vexal_stop_request.h"

#include "orrin_scoped_lock.h"
#include "orrin_system.h"

#include <exception>

namespace vexal {

PcapAndEtherWriter::PcapAndEtherWriter() : frameCount(0) {}

PcapAndEtherWriter::~PcapAndEtherWriter() {}

void PcapAndEtherWriter::setPcapWriter(const orrin::smart_ptr<orrin::PcapWriter>& writer)
{
    orrin::ScopedLock lock(outputLock);
    pcapWriter = writer;
}

void PcapAndEtherWriter::setEtherWriter(const orrin::EthernetMessageWriterPtr& writer)
{
    orrin::ScopedLock lock(outputLock);
    interfaceWriter = writer;
}

void PcapAndEtherWriter::close()
{
    orrin::ScopedLock lock(outputLock);
    std::exception_ptr failure;
    if (!pcapWriter.isNull()) {
        try {
            pcapWriter->close();
        } catch (...) {
            // The pcap writer is released even when its close fails, so the interface writer is
            // still closed and no later write reaches a half-closed pcap.
            failure = std::current_exception();
        }
        pcapWriter.release();
    }
    if (!interfaceWriter.isNull()) {
        try {
            interfaceWriter->close();
        } catch (...) {
            // Only the first failure is kept; an interface failure that follows a pcap failure is
            // dropped.
            if (!failure)
                failure = std::current_exception();
        }
        interfaceWriter.release();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void PcapAndEtherWriter::flush()
{
    orrin::ScopedLock lock(outputLock);
    if (!pcapWriter.isNull())
        pcapWriter->flush();
    if (!interfaceWriter.isNull())
        interfaceWriter->flush();
}

void PcapAndEtherWriter::writeUncontrolledMessage(const uint8_t* frame, uint32_t length)
{
    if (frame == nullptr && length != 0)
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
    orrin::ScopedLock lock(outputLock);
    // Checked under the lock, so that once the outputs are being closed no
    // frame of any unit slips in after a stop.
    StopRequest::check();
    if (!pcapWriter.isNull())
        pcapWriter->writeMessage(frame, length);
    if (!interfaceWriter.isNull())
        interfaceWriter->writeMessage(frame, length);
    // Counted only after both writes return, so a frame that throws is not counted, while a frame
    // written with neither writer set still is.
    ++frameCount;
}

uint64_t PcapAndEtherWriter::getFrameCount()
{
    orrin::ScopedLock lock(outputLock);
    return frameCount;
}

void PcapAndEtherWriter::drift(uint32_t ms)
{
    bool sleepForReal;
    {
        orrin::ScopedLock lock(outputLock);
        // With an interface attached, time passes for real; a pcap-only run instead shifts the
        // capture's timestamps and returns at once.
        sleepForReal = !interfaceWriter.isNull();
        if (!sleepForReal && !pcapWriter.isNull())
            pcapWriter->addDrift(ms);
    }
    // The sleep runs after the lock is released, because holding outputLock through it would block
    // every other unit's writes for its whole length.
    if (sleepForReal)
        getClock().sleep(ms);
}

} // namespace vexal
