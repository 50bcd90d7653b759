#ifndef ORRIN_BYTE_BUFFER_H
#define ORRIN_BYTE_BUFFER_H

#include <cstdint>

#include "orrin_noncopyable.h"

namespace orrin {

// Growable scratch buffer over the library's shared memory blocks, for frame
// builders, pipe pumps and readers: the user reserves the size it needs up
// front and writes at `data`. Capacity is granted in steps that keep a
// block's header plus payload a multiple of 1 KB. Not copyable.
class ByteBuffer : private noncopyable {
public:
    // A non-zero `initial` allocates a block of at least that many bytes.
    explicit ByteBuffer(uint32_t initial = 0);
    ~ByteBuffer();

    // Makes the capacity at least n bytes, keeping the `length` bytes of
    // content. Throws ErrorCode::OUT_OF_MEMORY when memory runs out.
    void reserve(uint32_t n);

    uint8_t* getData() const noexcept { return data; }
    uint32_t getLength() const noexcept { return length; }
    uint32_t getCapacity() const noexcept { return capacity; }
    // Sets the content length; a length above the capacity raises ErrorCode::INDEX_OUT_OF_RANGE.
    void setLength(uint32_t n);

private:
    uint8_t* data;
    uint32_t length;
    uint32_t capacity;
};

} // namespace orrin

#endif
