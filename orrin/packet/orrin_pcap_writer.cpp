#include "orrin_pcap_writer.h"

#include "orrin_system.h"
#include "orrin_time.h"

#include <cstring>

namespace orrin {

namespace {

inline void put16(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

inline void put32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

} // namespace

PcapWriter::PcapWriter(OstreamPtr stream)
    : snapLength(SNAP_LENGTH),
      headerWritten(false),
      startTime(0),
      startTimeSet(false),
      firstClock(0),
      drift(0),
      stream(stream),
      clock(MonotonicClock::getSystemClock())
{
    if (this->stream.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

PcapWriter::PcapWriter(OstreamPtr stream, uint64_t startSeconds) : PcapWriter(stream)
{
    startTime = startSeconds * 1000000u;
    startTimeSet = true;
}

PcapWriter::~PcapWriter()
{
    // Records still buffered belong to the capture; a failure can only be
    // reported by an explicit close.
    try {
        if (!stream.isNull())
            drain(*stream);
    } catch (...) {
    }
}

void PcapWriter::setClock(const MonotonicClockPtr& value)
{
    if (value.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    clock = value;
}

void PcapWriter::writeGlobalHeader()
{
    if (buffer.getCapacity() == 0)
        buffer.reserve(BUFFER_SIZE);
    uint8_t* p = buffer.getData() + buffer.getLength();
    put32(p, 0xA1B2C3D4); // magic
    put16(p + 4, 2);      // major version
    put16(p + 6, 4);      // minor version
    put32(p + 8, 0);      // time-zone correction
    put32(p + 12, 0);     // timestamp accuracy
    put32(p + 16, snapLength);
    put32(p + 20, 1); // link type Ethernet
    buffer.setLength(buffer.getLength() + GLOBAL_HEADER_LENGTH);
    headerWritten = true;
}

void PcapWriter::writeMessage(const uint8_t* frame, uint32_t length)
{
    if (length == 0)
        return;
    if (frame == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (stream.isNull())
        ORRIN_RAISE(ErrorCode::END_OF_STREAM, "Output stream has already been closed.");
    if (length > snapLength)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Frame message is too large: msglen = %u, snaplen = %u", length, snapLength);

    const uint64_t t = clock->getUsec() + drift * 1000u;
    if (!headerWritten) {
        writeGlobalHeader();
        firstClock = t;
        if (!startTimeSet) {
            startTime = static_cast<uint64_t>(Time::now().getPosixTime()) * 1000000u;
            startTimeSet = true;
        }
    }
    const uint64_t timestamp = startTime + t - firstClock;
    // Seconds are 32 bits in the record: a later time would wrap round to
    // 1970 and pass for a valid one.
    if (timestamp / 1000000u > MAX_SECONDS)
        ORRIN_RAISE(ErrorCode::ABOVE_LIMIT, "Frame time is beyond the pcap time range (2106-02-07 06:28:15 GMT).");

    if (buffer.getLength() + RECORD_HEADER_LENGTH + length > buffer.getCapacity())
        drain(*stream);
    uint8_t* p = buffer.getData() + buffer.getLength();
    put32(p, static_cast<uint32_t>(timestamp / 1000000u)); // seconds
    put32(p + 4, static_cast<uint32_t>(timestamp % 1000000u));
    put32(p + 8, length);  // captured length
    put32(p + 12, length); // length on the wire
    std::memcpy(p + RECORD_HEADER_LENGTH, frame, length);
    buffer.setLength(buffer.getLength() + RECORD_HEADER_LENGTH + length);
}

void PcapWriter::drain(Ostream& target)
{
    const uint32_t length = buffer.getLength();
    if (length == 0)
        return;
    // Emptied first: bytes a failing stream may have taken in part are not
    // handed over a second time.
    buffer.setLength(0);
    target.write(buffer.getData(), length);
}

void PcapWriter::flush()
{
    if (stream.isNull())
        return;
    drain(*stream);
    stream->flush();
}

void PcapWriter::close()
{
    if (stream.isNull())
        return;
    // The writer counts as closed whatever happens below.
    OstreamPtr held;
    held.swap(stream);
    // A run without frames still leaves a capture: the global header alone,
    // which readers take for a capture of 0 packets.
    if (!headerWritten)
        writeGlobalHeader();
    drain(*held);
    // Only the last holder may end the stream; ending it here lets a failing
    // final flush, gzip trailer or file close surface.
    if (held.getRefCount() == 1)
        held->close();
}

} // namespace orrin
