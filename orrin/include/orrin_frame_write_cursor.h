#ifndef ORRIN_FRAME_WRITE_CURSOR_H
#define ORRIN_FRAME_WRITE_CURSOR_H

#include "orrin_endian_util.h"

#include <cstdint>
#include <cstring>

namespace orrin {

// Bounded write cursor over a frame (or a piece of one) being built into a
// caller's buffer: the pointer to the first byte, the room (no byte is ever
// written at or past it) and the current offset. Headers are taken whole, as
// spans for their views (Ipv4HeaderView, TcpHeaderView, ...) to fill by
// name; loose fields and payload are put after them in wire order. Every
// step checks the room first and fails (false) without writing or moving
// when its bytes do not fit. The steps are inline: they run for every frame.
class FrameWriteCursor {
public:
    FrameWriteCursor(uint8_t* frame, uint32_t room) noexcept : base(frame), limit(room), position(0) {}

    uint32_t offset() const noexcept { return position; }
    // The offset never passes the room: it starts at 0 and moves only by
    // steps that fit.
    uint32_t remaining() const noexcept { return base != nullptr ? limit - position : 0; }

    // Points span at the next n bytes, for the caller to fill, and moves
    // past them.
    bool take(uint32_t n, uint8_t*& span) noexcept
    {
        if (remaining() < n)
            return false;
        span = base + position;
        position += n;
        return true;
    }
    bool putU8(uint8_t value) noexcept
    {
        uint8_t* span;
        if (!take(1, span))
            return false;
        *span = value;
        return true;
    }
    bool putBe16(uint16_t value) noexcept
    {
        uint8_t* span;
        if (!take(2, span))
            return false;
        EndianUtil::putBe16(span, value);
        return true;
    }
    bool putBe32(uint32_t value) noexcept
    {
        uint8_t* span;
        if (!take(4, span))
            return false;
        EndianUtil::putBe32(span, value);
        return true;
    }
    // Null data fails unless n is 0.
    bool putBytes(const uint8_t* data, uint32_t n) noexcept
    {
        if (n == 0)
            return true;
        uint8_t* span;
        if (data == nullptr || !take(n, span))
            return false;
        std::memcpy(span, data, n);
        return true;
    }

private:
    uint8_t* base;
    uint32_t limit;
    uint32_t position;
};

} // namespace orrin

#endif
