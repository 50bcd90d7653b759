#ifndef ORRIN_PIPE_OSTREAM_H
#define ORRIN_PIPE_OSTREAM_H

#include "orrin_ostream.h"
#include "orrin_pipe_handle.h"

namespace orrin {

// Writes a pipe end shared with the caller. When the reader has gone, post
// returns what was written before, so write raises on the rest.
class PipeOstream : public Ostream {
public:
    explicit PipeOstream(const PipeHandle& pipe);
    // Flushes a still connected pipe, swallowing failures, then releases it.
    ~PipeOstream() override;

    uint32_t post(const uint8_t* data, uint32_t length) override;
    void close() override;
    void flush() override;

private:
    PipeHandle pipe;
};

} // namespace orrin

#endif
