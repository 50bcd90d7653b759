#ifndef ORRIN_BYTES_H
#define ORRIN_BYTES_H

#include <cstdint>

#include "orrin_block_storage.h"
#include "orrin_cbytes.h"
#include "orrin_cstring.h"

namespace orrin {

class String;

// Byte buffer value. Up to 15 bytes live inline; longer content lives in a
// shared memory block that copies share (one atomic increment) and the first
// write unshares. New blocks keep 64 bytes of headroom in front of the
// content so that prepending a protocol header does not move it. A secure
// Bytes wipes its storage when it releases it (the last holder of a block
// wipes the payload with explicit_bzero before freeing it). The byte after
// the content is always 0. Not thread-safe per object; objects sharing a
// block may live in different threads.
//
// Argument errors are raised through the reporting function: ErrorCode::ARGUMENT_REQUIRED for a
// null pointer with a non-zero length, ErrorCode::INDEX_OUT_OF_RANGE for a position or size out
// of range. Running out of memory throws ErrorCode::OUT_OF_MEMORY.
class Bytes {
public:
    Bytes() noexcept = default;
    // Null p with n > 0 raises ErrorCode::ARGUMENT_REQUIRED.
    Bytes(const uint8_t* p, uint32_t n);
    explicit Bytes(const cbytes& v);
    // Copies share the block and take the source's flags.
    Bytes(const Bytes& o) noexcept = default;
    Bytes(Bytes&& o) noexcept = default;
    // Shares the String's block (the null mark comes along and is cleared
    // by the next write).
    explicit Bytes(const String& o) noexcept;
    ~Bytes() = default;

    // Assignment; a failure leaves the target empty and passes on.
    Bytes& operator=(const Bytes& o) noexcept;
    Bytes& operator=(Bytes&& o) noexcept;
    Bytes& operator=(const String& o) noexcept;

    // Copies n bytes (null p with n > 0 raises ErrorCode::ARGUMENT_REQUIRED); n = 0 empties.
    void assign(const uint8_t* p, uint32_t n);
    // Shares o's block (an inline source is copied) and takes its flags.
    void assign(const Bytes& o) noexcept;
    void assign(const String& o) noexcept;
    // Length 0; a shared block is released, an own block stays.
    void clear() noexcept;

    const uint8_t* data() const noexcept { return m.data; }
    // Unshares first.
    uint8_t* wdata();
    uint32_t length() const noexcept { return m.length; }
    bool isEmpty() const noexcept { return m.length == 0; }
    // Largest length that fits without new storage.
    uint32_t capacity() const noexcept { return m.capacity; }
    // Free bytes in front of the content.
    uint32_t headroom() const noexcept { return m.headroom(); }
    bool isSecure() const noexcept { return (m.flags & BlockStorage::FLAG_SECURE) != 0; }
    operator cbytes() const noexcept { return cbytes(m.data, m.length); }
    operator cstring() const noexcept { return cstring(reinterpret_cast<const char*>(m.data), m.length); }

    // Unshares; a writable view of the content.
    bytes getWritable();
    // Room for n bytes keeping the content; the writable span of n bytes
    // from the start (commit more content with fix after clear()).
    bytes getWritable(uint32_t n);
    // Room for n more bytes; the span after the content to write into and
    // commit with fix.
    bytes prepareAppend(uint32_t n);
    // The length grows by n written bytes; n above capacity minus length
    // raises ErrorCode::INDEX_OUT_OF_RANGE.
    void fix(uint32_t n);
    void reserve(uint32_t n);
    // Longer: new bytes set to `fill`; shorter: cut.
    void resize(uint32_t n, uint8_t fill = 0);
    // Every content byte set to value.
    void fill(uint8_t value);

    // Null p with n > 0 raises ErrorCode::ARGUMENT_REQUIRED.
    void append(const uint8_t* p, uint32_t n);
    void append(uint8_t value);
    // An empty target shares o's storage.
    void append(const Bytes& o);
    void append(const cbytes& v) { append(v.data, v.length); }
    // Uses the headroom when it suffices, else moves the content.
    void prepend(const uint8_t* p, uint32_t n);
    // n bytes at pos (cut to the content) become `count` bytes of `value`;
    // pos above the length raises ErrorCode::INDEX_OUT_OF_RANGE.
    void replace(uint32_t pos, uint32_t n, uint32_t count, uint8_t value);
    // Removes n bytes at pos (cut to the content); pos above the length
    // raises ErrorCode::INDEX_OUT_OF_RANGE. Erasing at the front only advances the start.
    void erase(uint32_t pos, uint32_t n);
    // Copies at most n bytes from pos on into dst and returns their number;
    // pos not below the length gives 0; a null dst raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t truncout(uint8_t* dst, uint32_t pos, uint32_t n) const;
    uint32_t truncout(uint8_t* dst, uint32_t n) const { return truncout(dst, 0, n); }

    // Unsigned byte-wise order, a proper prefix first: -1, 0 or 1.
    int compare(const Bytes& o) const noexcept;
    bool equals(const uint8_t* p, uint32_t n) const noexcept;
    bool operator==(const Bytes& o) const noexcept { return equals(o.m.data, o.m.length); }
    bool operator!=(const Bytes& o) const noexcept { return !(*this == o); }
    bool operator==(const cbytes& v) const noexcept { return equals(v.data, v.length); }
    bool operator!=(const cbytes& v) const noexcept { return !(*this == v); }
    bool operator<(const Bytes& o) const noexcept { return compare(o) < 0; }

    // Sets or clears the secure flag and the wipe flag of the current block.
    void setSecure(bool secure) noexcept { m.setSecure(secure); }

private:
    friend class String;
    BlockStorage m;
};

} // namespace orrin

#endif
