#ifndef ORRIN_STRING_OSTREAM_H
#define ORRIN_STRING_OSTREAM_H

#include "orrin_random_access_ostream.h"

namespace orrin {

// Writes into a growing String of its own: bytes at the position are
// overwritten, the rest appended. close and flush do nothing.
class StringOstream : public RandomAccessOstream {
public:
    StringOstream();

    uint32_t post(const uint8_t* data, uint32_t length) override;
    void close() override;
    void flush() override;
    // Whence 0, 1, 2; another value raises ErrorCode::INVALID_ARGUMENT; clamped to [0, length].
    virtual uint64_t seek(int64_t offset, int whence) override;
    // Empties the target; the position stays, so writing at or beyond the
    // new end appends until a seek brings it back into range.
    virtual void clear();

    void reserve(uint32_t length);
    // The target, valid while the stream lives.
    String* getString();

private:
    String own;
    String* target;
    uint32_t position;
};

} // namespace orrin

#endif
