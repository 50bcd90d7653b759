#ifndef ORRIN_DEFLATE_BIT_WRITER_H
#define ORRIN_DEFLATE_BIT_WRITER_H

#include <cstdint>
#include <cstring>

namespace orrin {

// Appends deflate bit fields to a byte buffer in RFC 1951 order: least
// significant bit first, bytes little-endian. Whole 32-bit words go out as
// soon as they are complete; the rest waits in the accumulator until more
// bits arrive or the stream is aligned to a byte. The caller sizes the buffer
// for what it writes between drops.
class DeflateBitWriter {
public:
    explicit DeflateBitWriter(uint8_t* buffer) : buffer(buffer) {}

    // Forgets the stored bytes and the bits in the accumulator.
    void reset()
    {
        used = 0;
        accumulator = 0;
        fill = 0;
    }

    // Appends the low `count` bits of value (count at most 32, value below
    // 2^count).
    void putBits(uint32_t value, uint32_t count)
    {
        accumulator |= uint64_t(value) << fill;
        fill += count;
        if (fill >= 32) {
            uint32_t word = uint32_t(accumulator);
            buffer[used] = uint8_t(word);
            buffer[used + 1] = uint8_t(word >> 8);
            buffer[used + 2] = uint8_t(word >> 16);
            buffer[used + 3] = uint8_t(word >> 24);
            used += 4;
            accumulator >>= 32;
            fill -= 32;
        }
    }

    // Pads the accumulator with zero bits to a byte boundary and stores it.
    void alignToByte()
    {
        while (fill > 0) {
            buffer[used++] = uint8_t(accumulator);
            accumulator >>= 8;
            fill = fill > 8 ? fill - 8 : 0;
        }
    }

    // Appends bytes after alignToByte.
    void putBytes(const uint8_t* data, uint32_t length)
    {
        std::memcpy(buffer + used, data, length);
        used += length;
    }

    // The complete bytes stored since the last drop.
    const uint8_t* data() const { return buffer; }
    uint32_t size() const { return used; }

    // Forgets the stored bytes once they were handed out; the bits still in
    // the accumulator stay for the next bytes.
    void drop() { used = 0; }

private:
    uint8_t* buffer;
    uint32_t used = 0;
    uint64_t accumulator = 0;
    uint32_t fill = 0;
};

} // namespace orrin

#endif
