#ifndef ORRIN_POINTER_ISTREAM_H
#define ORRIN_POINTER_ISTREAM_H

#include "orrin_prefetchable_istream.h"
#include "orrin_random_access_istream.h"

namespace orrin {

// Reads caller memory without copying it; the memory must outlive the
// stream. Seeking clamps the position to [0, length].
class PointerIstream : public PrefetchableIstream, public RandomAccessIstream {
public:
    explicit PointerIstream(const cbytes& view);

    bool isEnd() const override;
    uint32_t read(uint8_t* data, uint32_t length) override;
    using Istream::read;
    uint32_t skip(uint32_t length) override;
    // All remaining bytes, whatever length is.
    cbytes peek(uint32_t length) override;
    // Whence 0, 1, 2; another value raises ErrorCode::INVALID_ARGUMENT.
    virtual uint64_t seek(int64_t offset, int whence) override;
    // Restarts at position 0 of new memory.
    virtual void replace(const cbytes& view);
    // Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    virtual void replace(const uint8_t* data, uint32_t length);

private:
    const uint8_t* data;
    uint32_t length;
    uint32_t position;
};

} // namespace orrin

#endif
