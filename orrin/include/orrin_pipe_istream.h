#ifndef ORRIN_PIPE_ISTREAM_H
#define ORRIN_PIPE_ISTREAM_H

#include "orrin_istream.h"
#include "orrin_pipe_handle.h"

namespace orrin {

// Reads a pipe end shared with the caller. Once a non-empty read or skip
// returned 0 the stream stays ended without touching the pipe again.
class PipeIstream : public Istream {
public:
    explicit PipeIstream(const PipeHandle& pipe);

    bool isEnd() const override;
    uint32_t read(uint8_t* data, uint32_t length) override;
    using Istream::read;
    // Passes over at most min(length, 4096) bytes per call.
    uint32_t skip(uint32_t length) override;
    // Data (or the end) can be read now without waiting.
    virtual bool readable();

    PipeHandle getPipeHandle() const;

private:
    PipeHandle pipe;
    bool ended;
};

} // namespace orrin

#endif
