#ifndef ORRIN_JPC_PENDING_BYTES_H
#define ORRIN_JPC_PENDING_BYTES_H

#include <cstdint>

#include "orrin_byte_buffer.h"
#include "orrin_ostream.h"

namespace orrin {

// The output buffer of the Japanese transcoding writers: codes of one or
// two bytes are collected and handed to the stream in one write as soon as
// 512 bytes wait, or on flush. Bytes stay in the buffer when a write fails
// (the buffer grows rather than drop them).
class JpcPendingBytes {
public:
    explicit JpcPendingBytes(OstreamPtr stream);

    // Appends a code of at most 16 bits, one byte when single, else high
    // byte first; writes the buffer out when 512 bytes or more wait.
    void put(uint32_t code, bool single);
    // Writes the waiting bytes with one stream write and empties the buffer;
    // nothing when none wait. An empty stream raises ErrorCode::ILLEGAL_STATE "Null pointer
    // exception.".
    void flush();
    // Drops the waiting bytes.
    void reset() { buffer.setLength(0); }

private:
    static constexpr uint32_t THRESHOLD = 512;

    OstreamPtr stream;
    ByteBuffer buffer;
};

} // namespace orrin

#endif
