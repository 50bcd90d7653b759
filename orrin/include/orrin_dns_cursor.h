#ifndef ORRIN_DNS_CURSOR_H
#define ORRIN_DNS_CURSOR_H

#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// Bounded read cursor over a received DNS message. It keeps the pointer to
// the first header byte (offsets are counted from there, as compression
// pointers count them), the current offset and an end that no read may
// pass. Every read checks the bytes left and fails without moving when they
// do not suffice. A cursor made over one record's data ends with that data,
// so the data's parser cannot read into the next record.
class DnsCursor {
public:
    // An offset beyond end leaves nothing to read.
    DnsCursor(const uint8_t* message, uint32_t end, uint32_t offset) noexcept
        : base(message), limit(end), position(offset)
    {
    }

    uint32_t offset() const noexcept { return position; }
    uint32_t remaining() const noexcept { return base != nullptr && position < limit ? limit - position : 0; }
    bool atEnd() const noexcept { return remaining() == 0; }

    // Each takes its bytes big-endian and moves past them, or fails (false)
    // and stays where it was.
    bool readU8(uint8_t& value) noexcept;
    bool readBe16(uint16_t& value) noexcept;
    bool readBe32(uint32_t& value) noexcept;
    // Points span at the next n bytes inside the message and moves past them.
    bool readSpan(uint32_t n, const uint8_t*& span) noexcept;
    bool skip(uint32_t n) noexcept;

    // Appends the name at the cursor to out (DnsUtil::readName, with this
    // cursor's end as the message length) and moves past it. Pointers are
    // followed to earlier parts of the message; the name's own labels stay
    // below the end.
    bool readName(String& out);

private:
    const uint8_t* base;
    uint32_t limit;
    uint32_t position;
};

} // namespace orrin

#endif
