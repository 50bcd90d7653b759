#ifndef ORRIN_ROUND_BUFFER_ISTREAM_H
#define ORRIN_ROUND_BUFFER_ISTREAM_H

#include "orrin_istream.h"
#include "orrin_round_buffer.h"

namespace orrin {

// Reads a RoundBuffer (not owned; it must outlive the stream). A read or
// skip stops at the end of the storage, so wrapped bytes take two calls.
class RoundBufferIstream : public Istream {
public:
    // A null buffer raises ErrorCode::ARGUMENT_REQUIRED "Round buffer is required.".
    explicit RoundBufferIstream(RoundBuffer* buffer);

    bool isEnd() const override;
    uint32_t read(uint8_t* data, uint32_t length) override;
    using Istream::read;
    uint32_t skip(uint32_t length) override;

private:
    RoundBuffer* buffer;
};

} // namespace orrin

#endif
