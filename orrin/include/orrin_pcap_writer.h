#ifndef ORRIN_PCAP_WRITER_H
#define ORRIN_PCAP_WRITER_H

#include "orrin_byte_buffer.h"
#include "orrin_ethernet_message_writer.h"
#include "orrin_monotonic_clock.h"
#include "orrin_ostream.h"

#include <cstdint>

namespace orrin {

// Classic pcap capture (Ethernet link type) on an output stream, every field
// big-endian: a 24-byte global header before the first record (or, when no
// record was written, at close), then a 16-byte record header and the frame
// per frame. Timestamps come from the
// monotonic clock, offset so that the first record carries the start time,
// and move forward by the drift added after it without real waiting.
//
// Records are gathered in a buffer of the writer's own and handed to the
// stream in large blocks: when the buffer is full, on flush and on close.
// Releasing the writer also writes out what is buffered (quietly; call close
// to learn of a failure). No lock: one thread at a time.
class PcapWriter : public EthernetMessageWriter {
public:
    static constexpr uint32_t SNAP_LENGTH = 65535;
    static constexpr uint32_t GLOBAL_HEADER_LENGTH = 24;
    static constexpr uint32_t RECORD_HEADER_LENGTH = 16;
    // Records are handed to the stream in blocks of at most this size.
    static constexpr uint32_t BUFFER_SIZE = 256 * 1024;
    // The last second a record can carry: 2106-02-07 06:28:15 GMT.
    static constexpr uint64_t MAX_SECONDS = 0xFFFFFFFFu;

    // The first record carries the wall-clock second at which it is written.
    explicit PcapWriter(OstreamPtr stream);
    // The first record carries startSeconds (POSIX seconds, 0 = the epoch
    // itself). An empty stream raises ErrorCode::ARGUMENT_REQUIRED in both forms.
    PcapWriter(OstreamPtr stream, uint64_t startSeconds);
    ~PcapWriter() override;

    using EthernetMessageWriter::writeMessage;
    // Length 0 does nothing (the global header waits too). Null frame with a
    // length raises ErrorCode::ARGUMENT_REQUIRED; after close ErrorCode::END_OF_STREAM "Output stream has already
    // been closed."; above the snap length ErrorCode::TOO_MANY "Frame message is too
    // large: msglen = %u, snaplen = %u"; a timestamp past MAX_SECONDS
    // ErrorCode::ABOVE_LIMIT "Frame time is beyond the pcap time range
    // (2106-02-07 06:28:15 GMT)." (the record is not written). Stream failures
    // pass through.
    void writeMessage(const uint8_t* frame, uint32_t length) override;
    // Writes out the buffered records (the global header alone when no
    // record was written), closes the stream when this writer held its last
    // reference, and drops it; failures of those steps raise here. Closing
    // twice does nothing.
    void close() override;
    // Writes out the buffered records and flushes the stream (when held).
    void flush() override;
    // Moves every later timestamp forward by ms.
    void addDrift(uint32_t ms) { drift += ms; }
    // The clock of the timestamps (the system clock by default); an empty
    // pointer raises ErrorCode::ARGUMENT_REQUIRED.
    void setClock(const MonotonicClockPtr& value);

private:
    void writeGlobalHeader();
    // Hands the buffered bytes to target and empties the buffer.
    void drain(Ostream& target);

    uint32_t snapLength;
    bool headerWritten;
    // Start of the capture in microseconds since the epoch; meaningful once
    // startTimeSet is true (0 is the epoch, a valid start).
    uint64_t startTime;
    bool startTimeSet;
    uint64_t firstClock;
    uint64_t drift;
    OstreamPtr stream;
    MonotonicClockPtr clock;
    ByteBuffer buffer;
};

} // namespace orrin

#endif
