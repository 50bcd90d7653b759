#ifndef ORRIN_ROUND_BUFFER_H
#define ORRIN_ROUND_BUFFER_H

#include "orrin_cbytes.h"
#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// Growing ring buffer: the stored bytes run from the read pointer to the end
// of the storage and continue at its start. It grows in 4096-byte steps and
// never shrinks; clear keeps the storage. A size beyond 32 bits raises
// ErrorCode::OUT_OF_MEMORY "Round buffer is too large.".
class RoundBuffer : private noncopyable {
public:
    RoundBuffer();
    virtual ~RoundBuffer();

    // Drops all stored bytes.
    void clear();
    bool isEmpty() const;
    uint32_t size() const;
    uint32_t getFreeSize() const;
    // The contiguous stored bytes from the read pointer on.
    cbytes getReadable() const;
    // The contiguous free area after the stored bytes; commit with fix.
    bytes getWritable();
    // Commits n bytes written into getWritable (at most the capacity).
    void fix(uint32_t n);
    // Drops min(n, size) bytes from the front; returns their number.
    uint32_t skip(uint32_t n);
    // Copies out and drops min(n, size) bytes; null data with a non-zero
    // n raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t read(uint8_t* data, uint32_t n);
    // Grows the storage to capacity keeping the bytes in order; a capacity
    // at or below the present one changes nothing.
    void setCapacity(uint32_t capacity);
    // Appends, growing as needed; null data with a non-zero n raises ErrorCode::ARGUMENT_REQUIRED.
    void write(const uint8_t* data, uint32_t n);
    void write(const cbytes& data);

private:
    uint32_t capacity() const;

    uint8_t* base;
    uint32_t count;
    uint8_t* readPtr;
    uint8_t* end;
    uint32_t allocated;
};

} // namespace orrin

#endif
