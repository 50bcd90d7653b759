#ifndef ORRIN_INLINE_BUFFER_H
#define ORRIN_INLINE_BUFFER_H

#include "orrin_crt.h"
#include "orrin_memory_util.h"
#include "orrin_noncopyable.h"

#include <cstdint>
#include <type_traits>

namespace orrin {

// An array of plain records with room for N inside the object; more room
// comes from the library's block allocator in 1 KB steps and is released by
// the destructor. The content is kept when the room grows.
template <class T, uint32_t N>
class InlineBuffer : private noncopyable {
    static_assert(std::is_trivially_copyable<T>::value, "the buffer holds plain records");

public:
    InlineBuffer() : items(inlineItems), count(0), capacity(N) {}
    ~InlineBuffer()
    {
        if (items != inlineItems)
            MemoryUtil::releaseBlock(items);
    }

    // Room for at least n records; exhausted memory raises ErrorCode::OUT_OF_MEMORY.
    void reserve(uint32_t n)
    {
        if (n <= capacity)
            return;
        uint32_t granted = 0;
        void* block = MemoryUtil::xreallocBlockAligned(items != inlineItems ? items : nullptr,
                                                       static_cast<uint32_t>(n * sizeof(T)), &granted, 10);
        if (items == inlineItems)
            crt::memcpy(block, inlineItems, static_cast<uint32_t>(count * sizeof(T)));
        items = static_cast<T*>(block);
        capacity = granted / static_cast<uint32_t>(sizeof(T));
    }

    void append(const T& item)
    {
        if (count == capacity)
            reserve(count + 1);
        items[count++] = item;
    }

    void clear() { count = 0; }
    uint32_t size() const { return count; }
    uint32_t room() const { return capacity; }
    T* data() { return items; }
    const T* data() const { return items; }
    T& operator[](uint32_t i) { return items[i]; }
    const T& operator[](uint32_t i) const { return items[i]; }

private:
    T inlineItems[N];
    T* items;
    uint32_t count;
    uint32_t capacity;
};

} // namespace orrin

#endif
