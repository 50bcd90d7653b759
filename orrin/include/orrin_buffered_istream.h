#ifndef ORRIN_BUFFERED_ISTREAM_H
#define ORRIN_BUFFERED_ISTREAM_H

#include "orrin_buffered_input.h"
#include "orrin_prefetchable_istream.h"

namespace orrin {

// Read-ahead buffering and look-ahead over any input stream (see
// BufferedInput); its peek shows the whole buffer, so the line readers scan
// blocks at a time.
class BufferedIstream : public PrefetchableIstream {
public:
    // An empty inner raises ErrorCode::ILLEGAL_STATE "Null pointer exception.".
    BufferedIstream(IstreamPtr inner, uint32_t blockSize, uint32_t directThreshold);

    // Reads (data) or skips (null data) through the Istream in context; a
    // null context raises ErrorCode::ARGUMENT_REQUIRED.
    static uint32_t readx(void* context, uint8_t* data, uint32_t length);

    // False while bytes are buffered, else the inner stream's answer.
    bool isEnd() const override;
    uint32_t read(uint8_t* data, uint32_t length) override;
    using Istream::read;
    uint32_t skip(uint32_t length) override;
    cbytes peek(uint32_t length) override;

private:
    static Istream* requireInner(const IstreamPtr& inner);

    IstreamPtr inner;
    BufferedInput input;
};

} // namespace orrin

#endif
