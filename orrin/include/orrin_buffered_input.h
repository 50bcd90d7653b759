#ifndef ORRIN_BUFFERED_INPUT_H
#define ORRIN_BUFFERED_INPUT_H

#include "orrin_byte_buffer.h"
#include "orrin_cbytes.h"
#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// Read-ahead engine over any source of bytes: many small reads become block
// reads of blockSize, requests above directThreshold (or of a whole block)
// go straight to the source without a copy, and peek looks ahead without
// consuming. A read never combines buffered bytes with a new source read,
// so it may return fewer bytes than asked.
class BufferedInput : private noncopyable {
public:
    // Reads up to length bytes into data, or passes over up to length bytes
    // when data is null; returns the count, 0 at the end.
    typedef uint32_t (*T_Read)(void* context, uint8_t* data, uint32_t length);

    // A null readFunction raises ErrorCode::ARGUMENT_REQUIRED "Function for data reading is
    // required.".
    BufferedInput(void* context, T_Read readFunction, uint32_t blockSize, uint32_t directThreshold);
    virtual ~BufferedInput();

    // Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t read(uint8_t* data, uint32_t length);
    uint32_t skip(uint32_t length);
    // At least length unread bytes unless the source ends first, possibly
    // more; valid until the next call. Grows in 4096-byte steps.
    cbytes peek(uint32_t length);
    bool isEmpty() const;

private:
    // Makes the buffer hold at least size bytes, keeping the unread ones.
    void grow(uint32_t size);

    void* context;
    T_Read readFunction;
    ByteBuffer buffer;
    uint32_t unread;
    uint32_t offset;
    uint32_t blockSize;
    uint32_t directThreshold;
};

} // namespace orrin

#endif
