#ifndef ORRIN_BYTE_CURSOR_H
#define ORRIN_BYTE_CURSOR_H

#include <cstdint>

namespace orrin {

// Bounded read position over a (pointer, length) span of outside bytes, for
// the text decoders: every read checks what remains, so a decoder can never
// step past the end of its input whatever the input says.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, uint32_t length) : start(data), next(data), end(data + length) {}

    bool atEnd() const { return next == end; }
    uint32_t remaining() const { return uint32_t(end - next); }
    // Bytes taken so far.
    uint32_t consumed() const { return uint32_t(next - start); }
    // The next byte without taking it; only when !atEnd().
    uint8_t peek() const { return *next; }
    // Takes the next byte into *value; false at the end.
    bool take(uint8_t* value)
    {
        if (next == end) {
            return false;
        }
        *value = *next++;
        return true;
    }
    // Moves back to an earlier point (a count from consumed()).
    void rewind(uint32_t toConsumed) { next = start + toConsumed; }

private:
    const uint8_t* start;
    const uint8_t* next;
    const uint8_t* end;
};

} // namespace orrin

#endif
