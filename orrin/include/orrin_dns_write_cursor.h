#ifndef ORRIN_DNS_WRITE_CURSOR_H
#define ORRIN_DNS_WRITE_CURSOR_H

#include "orrin_cstring.h"

#include <cstdint>

namespace orrin {

// Bounded write cursor over a DNS message being built into a caller's
// buffer: the pointer to the first header byte, the room (no byte is ever
// written at or past it) and the current offset. Every put checks the room
// first and fails (false) without writing or moving when the value does not
// fit, so a message that outgrows its buffer is cut at a clean boundary.
class DnsWriteCursor {
public:
    DnsWriteCursor(uint8_t* message, uint32_t room, uint32_t offset) noexcept
        : base(message), limit(room), position(offset)
    {
    }

    uint32_t offset() const noexcept { return position; }
    uint32_t remaining() const noexcept { return base != nullptr && position < limit ? limit - position : 0; }

    bool putU8(uint8_t value) noexcept;
    bool putBe16(uint16_t value) noexcept;
    bool putBe32(uint32_t value) noexcept;
    bool putBytes(const uint8_t* data, uint32_t n) noexcept;
    // The name in wire form, compressed against the message before the
    // cursor (DnsUtil::writeName); false when it is invalid or does not fit.
    bool putName(const cstring& name) noexcept;
    // Steps over n bytes to be filled later (a length field written after
    // what it counts); at receives their offset.
    bool reserve(uint32_t n, uint32_t& at) noexcept;
    // Stores a 16-bit value big-endian at an offset reserved before.
    void patchBe16(uint32_t at, uint16_t value) noexcept;

private:
    uint8_t* base;
    uint32_t limit;
    uint32_t position;
};

} // namespace orrin

#endif
