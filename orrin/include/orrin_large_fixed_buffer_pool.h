#ifndef ORRIN_LARGE_FIXED_BUFFER_POOL_H
#define ORRIN_LARGE_FIXED_BUFFER_POOL_H

#include "orrin_noncopyable.h"

#include <cstdint>
#include <pthread.h>

namespace orrin {

// One 4096-byte scratch buffer with the links of the pool's idle list.
struct LargeFixedBuffer {
    static constexpr uint32_t SIZE = 4096;

    LargeFixedBuffer* prev;
    LargeFixedBuffer* next;
    uint32_t stamp; // the pool's counter when the buffer was last returned
    // SIZE usable bytes and one more, so that a text formatted into all SIZE
    // bytes can still be followed by its terminating zero.
    uint8_t data[SIZE + 1];
};

// A pool of equally sized scratch buffers with last-in-first-out reuse: a
// buffer idle for more than 256 returns is freed by the next return. Buffers
// may have carried digest or filter data, so each one is wiped when it
// returns to the pool and again before it is freed.
class LargeFixedBufferPool : public noncopyable {
public:
    using Buffer = LargeFixedBuffer;

    // Leases one buffer of the process pool for the length of a scope.
    class ScopedBuffer : public noncopyable {
    public:
        // Raises ErrorCode::OUT_OF_MEMORY when the pool or the buffer cannot be allocated.
        ScopedBuffer();
        ~ScopedBuffer();

        Buffer* buffer;
        uint8_t* data;
        uint32_t length;
        uint32_t size;
    };

    // Raises noresource_exception ErrorCode::MUTEX_CREATE_FAILED when the mutex cannot be created.
    LargeFixedBufferPool();
    ~LargeFixedBufferPool();

    // The most recently returned idle buffer, or a new one; a lock failure
    // raises ErrorCode::LOCK_FAILED, an allocation failure ErrorCode::OUT_OF_MEMORY.
    Buffer* lease();
    // The same, answering null instead of raising.
    Buffer* leaseCalmly();
    // Wipes the buffer and makes it the newest idle one; null is ignored.
    void release(Buffer* buffer);
    // Frees every idle buffer.
    void clear();
    // Number of idle buffers.
    uint32_t getIdleCount();

    // Leases from the process pool, creating it under the System lock; null
    // when the pool or the buffer cannot be had (the reporter then formats
    // into a buffer of its own).
    static Buffer* leaseProcessCalmly();
    // Returns a buffer to the process pool, which is then emptied unless the
    // System flag FLAG_KEEP_POOL_BUFFERS is set; freed directly when no
    // process pool exists.
    static void returnProcessBuffer(Buffer* buffer);
    // The process pool, created under the System lock on first use.
    static LargeFixedBufferPool* getProcessPool();

private:
    enum class LeaseFailure { LOCK, MEMORY, NONE };
    Buffer* take(LeaseFailure* failure);
    static void destroy(Buffer* buffer);

    Buffer* head;
    Buffer* tail;
    pthread_mutex_t lock;
    uint32_t counter;
    uint32_t idleCount;
};

} // namespace orrin

#endif
