/*
 * Wraps a read callback with a block buffer so that small reads and skips are served from memory.
 * Bytes not yet handed out sit at buffer[offset, offset + unread). read and skip drain those
 * first. When none are left, a request of at least blockSize, or above directThreshold, goes
 * straight to the callback; skip passes null data for this. Any other request fetches one block
 * and is served from it. peek moves leftover bytes to the front, grows the buffer and reads until
 * it holds length bytes or the callback returns 0.
 */
#include "orrin_buffered_input.h"

#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

// Capacities are rounded up to a multiple of this, so grow(5000) reserves 8192.
constexpr uint32_t GROWTH_STEP = 4096;

} // namespace

BufferedInput::BufferedInput(void* readContext, T_Read function, uint32_t block, uint32_t threshold)
    : context(readContext), readFunction(function), unread(0), offset(0), blockSize(block), directThreshold(threshold)
{
    if (readFunction == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Function for data reading is required.");
    if (blockSize != 0)
        buffer.reserve(blockSize);
}

BufferedInput::~BufferedInput() {}

void BufferedInput::grow(uint32_t size)
{
    if (size <= buffer.getCapacity())
        return;
    // Stops the rounding sum from wrapping past UINT32_MAX.
    if (size > UINT32_MAX - (GROWTH_STEP - 1))
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
    buffer.setLength(offset + unread);
    buffer.reserve((size + GROWTH_STEP - 1) / GROWTH_STEP * GROWTH_STEP);
}

uint32_t BufferedInput::read(uint8_t* data, uint32_t length)
{
    if (length == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // A partial result: with 10 bytes held and length 30, this returns 10, and the caller must
    // call again for the rest.
    if (unread > 0) {
        uint32_t n = length < unread ? length : unread;
        std::memcpy(data, buffer.getData() + offset, n);
        offset += n;
        unread -= n;
        return n;
    }
    // With blockSize 4096 and threshold 1024, a 2000-byte read bypasses the buffer, while a
    // 500-byte read fetches a whole block.
    if (length >= blockSize || length > directThreshold)
        return readFunction(context, data, length);
    // The buffer is empty here, so the fetched block is laid at the front.
    offset = 0;
    grow(blockSize);
    uint32_t got = readFunction(context, buffer.getData(), blockSize);
    // A zero from the callback is passed on as end of input, and the buffer stays empty.
    if (got == 0)
        return 0;
    uint32_t n = length < got ? length : got;
    std::memcpy(data, buffer.getData(), n);
    offset = n;
    unread = got - n;
    return n;
}

uint32_t BufferedInput::skip(uint32_t length)
{
    if (length == 0)
        return 0;
    if (unread > 0) {
        uint32_t n = length < unread ? length : unread;
        offset += n;
        unread -= n;
        return n;
    }
    if (length >= blockSize || length > directThreshold)
        return readFunction(context, nullptr, length);
    offset = 0;
    grow(blockSize);
    uint32_t got = readFunction(context, buffer.getData(), blockSize);
    if (got == 0)
        return 0;
    uint32_t n = length < got ? length : got;
    offset = n;
    unread = got - n;
    return n;
}

cbytes BufferedInput::peek(uint32_t length)
{
    // Returns every held byte, which may be more than length.
    if (unread >= length)
        return cbytes(buffer.getData() + offset, unread);
    const uint32_t shortfall = length - unread;
    if (offset != 0) {
        std::memmove(buffer.getData(), buffer.getData() + offset, unread);
        offset = 0;
    }
    grow(length);
    uint32_t room = buffer.getCapacity() - unread;
    // A small shortfall reads a whole block, capped by free room; a large one reads exactly what
    // is missing. Example: blockSize 4096, unread 10, length 50, so shortfall 40 and the read asks
    // for up to 4096 bytes.
    uint32_t amount = shortfall < blockSize && shortfall <= directThreshold ? (blockSize < room ? blockSize : room)
                                                                             : shortfall;
    const uint32_t goal = unread + amount;
    // The loop ends early on a zero read, so near end of input the view can be shorter than
    // length.
    while (unread < length) {
        uint32_t n = readFunction(context, buffer.getData() + unread, goal - unread);
        if (n == 0)
            break;
        unread += n;
    }
    return cbytes(buffer.getData(), unread);
}

bool BufferedInput::isEmpty() const
{
    return unread == 0;
}

} // namespace orrin
