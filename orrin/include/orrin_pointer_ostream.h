#ifndef ORRIN_POINTER_OSTREAM_H
#define ORRIN_POINTER_OSTREAM_H

#include "orrin_ostream.h"

namespace orrin {

// Writes into a fixed caller buffer, all or nothing per post. close and
// flush do nothing.
class PointerOstream : public Ostream {
public:
    // Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    PointerOstream(uint8_t* data, uint32_t length);
    explicit PointerOstream(const bytes& area);

    // Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED; more than the free
    // space raises ErrorCode::INDEX_OUT_OF_RANGE "No enough output buffer." and writes nothing.
    uint32_t post(const uint8_t* data, uint32_t length) override;
    void close() override;
    void flush() override;
    // Records a position clamped to [0, free bytes]; writing always goes on
    // at the next unwritten byte. Whence other than 0, 1, 2 raises ErrorCode::INVALID_ARGUMENT.
    virtual uint64_t seek(int64_t offset, int whence);
    // Writing continues into the new area.
    virtual void replace(const bytes& area);
    // Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    virtual void replace(uint8_t* data, uint32_t length);

private:
    uint8_t* next;
    uint32_t free;
    uint32_t position;
};

} // namespace orrin

#endif
