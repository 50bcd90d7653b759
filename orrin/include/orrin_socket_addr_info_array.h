#ifndef ORRIN_SOCKET_ADDR_INFO_ARRAY_H
#define ORRIN_SOCKET_ADDR_INFO_ARRAY_H

#include "orrin_noncopyable.h"
#include "orrin_socket_addr_info.h"

#include <cstdint>

namespace orrin {

// Growable array of address records in arrival order. The first eight live
// inside the object, so an ordinary lookup allocates nothing; more move to a
// heap block that only grows (clear keeps the storage). Growth raises the
// out-of-memory error ErrorCode::OUT_OF_MEMORY.
class SocketAddrInfoArray : private noncopyable {
public:
    static constexpr uint32_t INNER_CAPACITY = 8;

    // Up to eight records use the inner storage; more allocate at once.
    explicit SocketAddrInfoArray(uint32_t capacity = INNER_CAPACITY);
    virtual ~SocketAddrInfoArray();

    uint32_t size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    uint32_t getCapacity() const noexcept { return capacity; }
    // True while the records live in the inner storage.
    bool isInner() const noexcept { return records == inner; }

    // Index out of range raises ErrorCode::INDEX_OUT_OF_RANGE "Index exceeded.".
    const SocketAddrInfo& at(uint32_t index) const;
    const SocketAddrInfo* data() const noexcept { return records; }

    // Makes room for n more records (one growth step at most).
    void reserveMore(uint32_t n);
    // Appends copies of n records.
    void append(const SocketAddrInfo* source, uint32_t n);
    void append(const SocketAddrInfo& record) { append(&record, 1); }
    // The next free slot after reserveMore(1); commit() counts it.
    SocketAddrInfo* slot();
    void commit() noexcept { ++count; }
    // Appends records [from, size()) of another array.
    void appendFrom(const SocketAddrInfoArray& other, uint32_t from);
    void clear() noexcept { count = 0; }

private:
    SocketAddrInfo inner[INNER_CAPACITY];
    SocketAddrInfo* records;
    uint32_t count;
    uint32_t capacity;
};

} // namespace orrin

#endif
