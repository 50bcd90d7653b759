#ifndef ORRIN_ROUND_BUFFER_OSTREAM_H
#define ORRIN_ROUND_BUFFER_OSTREAM_H

#include "orrin_ostream.h"
#include "orrin_round_buffer.h"

namespace orrin {

// Appends to a RoundBuffer (not owned; it must outlive the stream). close
// and flush do nothing.
class RoundBufferOstream : public Ostream {
public:
    // A null buffer raises ErrorCode::ARGUMENT_REQUIRED "Round buffer is required.".
    explicit RoundBufferOstream(RoundBuffer* buffer);

    uint32_t post(const uint8_t* data, uint32_t length) override;
    void close() override;
    void flush() override;

private:
    RoundBuffer* buffer;
};

} // namespace orrin

#endif
