#ifndef ORRIN_LIMITED_ISTREAM_H
#define ORRIN_LIMITED_ISTREAM_H

#include "orrin_istream.h"

namespace orrin {

// Exactly limit bytes of an inner stream: it ends once limit bytes were
// delivered or skipped, and an inner stream that ends earlier raises
// ErrorCode::NO_MORE_DATA "No more data: %Qu/%Qu." (bytes delivered, limit).
class LimitedIstream : public Istream {
public:
    // A null inner raises ErrorCode::ARGUMENT_REQUIRED "Input stream is required.".
    LimitedIstream(IstreamPtr inner, uint64_t limit);

    bool isEnd() const override;
    // Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t read(uint8_t* data, uint32_t length) override;
    using Istream::read;
    uint32_t skip(uint32_t length) override;

private:
    uint32_t cut(uint32_t length) const;

    IstreamPtr inner;
    uint64_t limit;
    uint64_t count;
};

} // namespace orrin

#endif
