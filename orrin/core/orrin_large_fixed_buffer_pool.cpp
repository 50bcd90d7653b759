/*
 * Keeps idle fixed-size buffers on a doubly linked list so that large buffers are reused instead
 * of allocated each time. take pops the most recently returned buffer from head under the mutex
 * and falls back to malloc when the list is empty; lease raises on failure and leaseCalmly returns
 * null. release wipes a buffer, pushes it at head stamped from counter, and frees the oldest
 * buffer at tail once it has sat through more than IDLE_RETURNS returns. One process-wide pool is
 * made on first use by getProcessPool, and ScopedBuffer leases from it and hands the buffer back
 * through returnProcessBuffer.
 */
#include "orrin_large_fixed_buffer_pool.h"

#include "orrin_platform.h"
#include "orrin_scoped_lock.h"
#include "orrin_system.h"

#include <cstdlib>
#include <new>
#include <string.h>

namespace orrin {

namespace {

// The process pool lives until the process ends: it is never destroyed, so
// buffers returned from static destructors or late threads still find it.
LargeFixedBufferPool* processPool = nullptr;

// A buffer idle for more returns than this is freed by the next return.
constexpr uint32_t IDLE_RETURNS = 256;

// Every buffer that joins the idle list or is freed by returnProcessBuffer passes through here, so
// one user's data never reaches the next lease; explicit_bzero keeps the stores from being
// optimised away.
void wipe(LargeFixedBuffer* buffer)
{
    explicit_bzero(buffer->data, sizeof buffer->data);
}

} // namespace

LargeFixedBufferPool::LargeFixedBufferPool() : head(nullptr), tail(nullptr), counter(0), idleCount(0)
{
    Platform::initMutex(&lock);
}

LargeFixedBufferPool::~LargeFixedBufferPool()
{
    clear();
    pthread_mutex_destroy(&lock);
}

void LargeFixedBufferPool::destroy(Buffer* buffer)
{
    std::free(buffer);
}

LargeFixedBufferPool::Buffer* LargeFixedBufferPool::take(LeaseFailure* failure)
{
    // On a lock failure nothing is taken and failure reports LOCK.
    if (!Platform::lockMutex(&lock)) {
        *failure = LeaseFailure::LOCK;
        return nullptr;
    }
    Buffer* taken = head;
    if (taken != nullptr) {
        head = taken->next;
        if (head == nullptr)
            tail = nullptr;
        else
            head->prev = nullptr;
        --idleCount;
    }
    // The mutex covers only the list; malloc runs after it is dropped so that a slow allocation
    // does not hold up other threads.
    Platform::unlockMutex(&lock);
    if (taken == nullptr) {
        taken = static_cast<Buffer*>(std::malloc(sizeof(Buffer)));
        if (taken == nullptr) {
            *failure = LeaseFailure::MEMORY;
            return nullptr;
        }
    }
    // Links and stamp are reset so that a reused buffer carries no list state out of the pool.
    taken->prev = nullptr;
    taken->next = nullptr;
    taken->stamp = 0;
    *failure = LeaseFailure::NONE;
    return taken;
}

LargeFixedBufferPool::Buffer* LargeFixedBufferPool::lease()
{
    LeaseFailure failure;
    Buffer* taken = take(&failure);
    if (failure == LeaseFailure::LOCK)
        ORRIN_RAISE(ErrorCode::LOCK_FAILED, NO_MESSAGE);
    if (failure == LeaseFailure::MEMORY)
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
    return taken;
}

LargeFixedBufferPool::Buffer* LargeFixedBufferPool::leaseCalmly()
{
    LeaseFailure failure;
    return take(&failure);
}

void LargeFixedBufferPool::release(Buffer* buffer)
{
    if (buffer == nullptr)
        return;
    wipe(buffer);
    // Without the lock the buffer cannot join the list, so it is freed instead; it was already
    // wiped above.
    if (!Platform::lockMutex(&lock)) {
        destroy(buffer);
        return;
    }
    ++counter;
    buffer->stamp = counter;
    buffer->prev = nullptr;
    buffer->next = head;
    ++idleCount;
    Buffer* trimmed = nullptr;
    if (head == nullptr) {
        tail = buffer;
    } else {
        head->prev = buffer;
        // Stamp gap between this return and the oldest idle buffer: counter 300 and a tail stamp
        // of 40 give 260, above 256, so the tail is cut. At most one buffer is trimmed per return.
        uint32_t distance = counter >= tail->stamp ? counter - tail->stamp : tail->stamp - counter;
        if (distance > IDLE_RETURNS) {
            trimmed = tail;
            // tail->prev is not null here: either the list had more than one element or, when head
            // was the tail, its prev was just set to buffer.
            tail = trimmed->prev;
            tail->next = nullptr;
            --idleCount;
        }
    }
    head = buffer;
    Platform::unlockMutex(&lock);
    // Freeing happens after unlocking to keep the critical section short.
    if (trimmed != nullptr)
        destroy(trimmed);
}

void LargeFixedBufferPool::clear()
{
    if (!Platform::lockMutex(&lock))
        return;
    // The list is detached under the lock and freed afterwards, so destroy never runs while
    // holding the mutex.
    Buffer* idle = head;
    head = nullptr;
    tail = nullptr;
    counter = 0;
    idleCount = 0;
    Platform::unlockMutex(&lock);
    while (idle != nullptr) {
        Buffer* next = idle->next;
        destroy(idle);
        idle = next;
    }
}

uint32_t LargeFixedBufferPool::getIdleCount()
{
    if (!Platform::lockMutex(&lock))
        return 0;
    uint32_t count = idleCount;
    Platform::unlockMutex(&lock);
    return count;
}

LargeFixedBufferPool* LargeFixedBufferPool::getProcessPool()
{
    // Double-checked creation: the acquire load skips System's lock once the pool exists, and the
    // second load under that lock keeps two threads from both creating one.
    LargeFixedBufferPool* pool = __atomic_load_n(&processPool, __ATOMIC_ACQUIRE);
    if (pool != nullptr)
        return pool;
    System* system = System::getInstance();
    ScopedLock guard(*system);
    pool = __atomic_load_n(&processPool, __ATOMIC_ACQUIRE);
    if (pool == nullptr) {
        pool = new (std::nothrow) LargeFixedBufferPool();
        if (pool == nullptr)
            ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
        // The release store publishes the fully built pool to the acquire loads.
        __atomic_store_n(&processPool, pool, __ATOMIC_RELEASE);
    }
    return pool;
}

LargeFixedBufferPool::Buffer* LargeFixedBufferPool::leaseProcessCalmly()
{
    LargeFixedBufferPool* pool;
    // getProcessPool may raise; the calm variant turns that into a null result.
    try {
        pool = getProcessPool();
    } catch (...) {
        return nullptr;
    }
    return pool->leaseCalmly();
}

void LargeFixedBufferPool::returnProcessBuffer(Buffer* buffer)
{
    if (buffer == nullptr)
        return;
    LargeFixedBufferPool* pool = __atomic_load_n(&processPool, __ATOMIC_ACQUIRE);
    // With no process pool there is no list to join, so the buffer is wiped and freed directly.
    if (pool == nullptr) {
        wipe(buffer);
        destroy(buffer);
        return;
    }
    pool->release(buffer);
    // Unless FLAG_KEEP_POOL_BUFFERS is set, every idle buffer is freed on each return, so the pool
    // holds nothing between uses.
    if ((System::getFlags() & System::FLAG_KEEP_POOL_BUFFERS) == 0)
        pool->clear();
}

// Leases through lease, which raises on failure; data points into the leased buffer, and length
// and size both start at LargeFixedBuffer::SIZE.
LargeFixedBufferPool::ScopedBuffer::ScopedBuffer()
    : buffer(getProcessPool()->lease()), data(buffer->data), length(LargeFixedBuffer::SIZE),
      size(LargeFixedBuffer::SIZE)
{
}

LargeFixedBufferPool::ScopedBuffer::~ScopedBuffer()
{
    returnProcessBuffer(buffer);
}

} // namespace orrin
