#ifndef ORRIN_PLATFORM_H
#define ORRIN_PLATFORM_H

#include <cstdint>
#include <pthread.h>

namespace orrin {

// The one place that calls the operating system's thread, lock, clock and
// sleep primitives. The atomic operations below are the only atomics of the
// library: every reference count goes through them. They are sequentially
// consistent read-modify-write instructions and never lock or allocate.
class Platform {
public:
    // Thread-specific keys without destructor functions. createThreadKey
    // throws noresource_exception ErrorCode::THREAD_KEY_CREATE_FAILED, setThreadValue throws
    // unrecoverable_exception ErrorCode::THREAD_VALUE_SET_FAILED (both with an empty message).
    static pthread_key_t createThreadKey();
    static bool setThreadValueCalmly(pthread_key_t key, const void* value);
    static void setThreadValue(pthread_key_t key, const void* value);
    static void* getThreadValue(pthread_key_t key);
    // False for a null out-parameter; otherwise stores the calling thread's
    // value (null when it stored none) and answers true.
    static bool getThreadValueCalmly(pthread_key_t key, void** value);
    static void deleteThreadKey(pthread_key_t key);

    // Raw mutex calls. initMutex throws logic_exception ErrorCode::ARGUMENT_REQUIRED for a null
    // pointer and noresource_exception ErrorCode::MUTEX_CREATE_FAILED when the system refuses;
    // lockMutex and unlockMutex answer false for a null pointer or a failure.
    static void initMutex(pthread_mutex_t* mutex);
    // A mutex of a pthread type (PTHREAD_MUTEX_RECURSIVE, ...); false when
    // the system refuses.
    static bool initMutexOfType(pthread_mutex_t* mutex, int type);
    static bool lockMutex(pthread_mutex_t* mutex);
    static bool unlockMutex(pthread_mutex_t* mutex);
    static void destroyMutex(pthread_mutex_t* mutex);

    // Add or subtract 1 and return the new value.
    static int32_t atomicIncrement(int32_t* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
    static int32_t atomicDecrement(int32_t* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
    // A read-modify-write that adds 0, so it orders like the other operations.
    static int32_t atomicLoad(int32_t* value) { return __atomic_fetch_add(value, 0, __ATOMIC_SEQ_CST); }
    // Store the value and return the previous one.
    static int32_t atomicExchange(int32_t* value, int32_t desired)
    {
        return __atomic_exchange_n(value, desired, __ATOMIC_SEQ_CST);
    }
    // Store desired only when the current value equals expected; return the
    // previous value in every case.
    static int32_t atomicCompareExchange(int32_t* value, int32_t expected, int32_t desired)
    {
        __atomic_compare_exchange_n(value, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
        return expected;
    }

    static pthread_t getCurrentThreadId() { return pthread_self(); }
    static bool isSameThread(const pthread_t* a, const pthread_t* b) { return pthread_equal(*a, *b) != 0; }

    // Configured processors, at least 1.
    static uint32_t getCpuCount();
    // Sleeps the full number of milliseconds on the monotonic clock, resuming
    // after signals with the time that remains; 0 returns at once without a
    // system call.
    static void sleep(uint32_t ms);
    static void yield();

    // CLOCK_MONOTONIC_RAW in milliseconds and microseconds; a failing clock
    // raises recoverable_system_exception ErrorCode::SYSCALL_FAILED "Failed at clock_gettime().".
    static uint64_t getMonotonicMsec();
    static uint64_t getMonotonicUsec();

    // Writes the system's text for errnum (at most size - 1 bytes and a NUL),
    // cut at its first CR or LF, and returns the length kept; a null buffer
    // or a size of 0 gives 0.
    static uint32_t getErrorText(int errnum, char* buffer, uint32_t size);
};

} // namespace orrin

#endif
