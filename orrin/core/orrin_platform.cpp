/*
 * Thin POSIX wrappers for thread-specific values, mutexes, processor count, sleeping, monotonic
 * time and error texts. The Calmly variants and the mutex helpers report failure through a bool,
 * while key creation, value setting, initMutex and the clock reads raise an orrin exception
 * instead.
 */
#include "orrin_platform.h"

#include "orrin_exception.h"
#include "orrin_system.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sched.h>
#include <unistd.h>

namespace orrin {

namespace {

// strerror_r comes in two shapes: the XSI one returns a status and fills the
// buffer, the GNU one returns the text (which may not be the buffer).
[[maybe_unused]] const char* pickErrorText(int status, const char* buffer)
{
    // A failing XSI call yields nullptr, which getErrorText turns into an empty text.
    return status == 0 ? buffer : nullptr;
}

[[maybe_unused]] const char* pickErrorText(const char* text, const char*)
{
    return text;
}

uint64_t readMonotonicRaw(uint64_t secondScale, uint64_t nanoDivisor)
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC_RAW, &now) != 0)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at clock_gettime().");
    // The scales pick the unit; for milliseconds, 2 s and 345678901 ns give 2 * 1000 + 345678901 /
    // 1000000 = 2345.
    return static_cast<uint64_t>(now.tv_sec) * secondScale + static_cast<uint64_t>(now.tv_nsec) / nanoDivisor;
}

} // namespace

pthread_key_t Platform::createThreadKey()
{
    pthread_key_t key;
    // No destructor is registered, so values left under the key are not freed at thread exit.
    if (pthread_key_create(&key, nullptr) != 0)
        throw noresource_exception(nullptr, ErrorCode::THREAD_KEY_CREATE_FAILED);
    return key;
}

bool Platform::setThreadValueCalmly(pthread_key_t key, const void* value)
{
    return pthread_setspecific(key, value) == 0;
}

void Platform::setThreadValue(pthread_key_t key, const void* value)
{
    if (pthread_setspecific(key, value) != 0)
        throw unrecoverable_exception(nullptr, ErrorCode::THREAD_VALUE_SET_FAILED);
}

void* Platform::getThreadValue(pthread_key_t key)
{
    return pthread_getspecific(key);
}

bool Platform::getThreadValueCalmly(pthread_key_t key, void** value)
{
    // Only a null out pointer fails, since pthread_getspecific cannot report an error.
    if (value == nullptr)
        return false;
    *value = pthread_getspecific(key);
    return true;
}

void Platform::deleteThreadKey(pthread_key_t key)
{
    pthread_key_delete(key);
}

void Platform::initMutex(pthread_mutex_t* mutex)
{
    if (mutex == nullptr)
        throw logic_exception(nullptr, ErrorCode::ARGUMENT_REQUIRED);
    if (pthread_mutex_init(mutex, nullptr) != 0)
        throw noresource_exception(nullptr, ErrorCode::MUTEX_CREATE_FAILED);
}

bool Platform::initMutexOfType(pthread_mutex_t* mutex, int type)
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return false;
    // The attributes are destroyed whichever way the set-up went; an initialised mutex keeps its
    // type after that.
    bool created = pthread_mutexattr_settype(&attributes, type) == 0 && pthread_mutex_init(mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return created;
}

bool Platform::lockMutex(pthread_mutex_t* mutex)
{
    return mutex != nullptr && pthread_mutex_lock(mutex) == 0;
}

bool Platform::unlockMutex(pthread_mutex_t* mutex)
{
    return mutex != nullptr && pthread_mutex_unlock(mutex) == 0;
}

void Platform::destroyMutex(pthread_mutex_t* mutex)
{
    if (mutex != nullptr)
        pthread_mutex_destroy(mutex);
}

uint32_t Platform::getCpuCount()
{
    // Counts configured processors, not only online ones; a failed query returning -1 still yields
    // 1.
    long count = sysconf(_SC_NPROCESSORS_CONF);
    return count < 1 ? 1 : static_cast<uint32_t>(count);
}

void Platform::sleep(uint32_t ms)
{
    // Callers pass 0 for "no pause" on hot paths; that must not cost a
    // system call.
    if (ms == 0)
        return;
    // An absolute deadline on the monotonic clock: a signal (SIGCHLD from a
    // finished child) only interrupts one round, and the next round sleeps
    // exactly what is left.
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    // For ms 1500 with tv_nsec 700000000, this adds 1 s and 500000000 ns, giving 1200000000 ns,
    // which the next step turns into one more second and 200000000 ns.
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    // clock_nanosleep returns the error number rather than setting errno; any result but EINTR
    // ends the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void Platform::yield()
{
    sched_yield();
}

uint64_t Platform::getMonotonicMsec()
{
    return readMonotonicRaw(1000, 1000000);
}

uint64_t Platform::getMonotonicUsec()
{
    return readMonotonicRaw(1000000, 1000);
}

uint32_t Platform::getErrorText(int errnum, char* buffer, uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    char scratch[256];
    scratch[0] = '\0';
    const char* text = pickErrorText(strerror_r(errnum, scratch, sizeof scratch), scratch);
    if (text == nullptr)
        text = "";
    uint32_t length = 0;
    // Copies at most size - 1 characters and stops at the first CR or LF; e.g. size 4 with
    // "Permission denied" gives "Per" and returns 3.
    while (length + 1 < size && text[length] != '\0' && text[length] != '\r' && text[length] != '\n') {
        buffer[length] = text[length];
        ++length;
    }
    buffer[length] = '\0';
    return length;
}

} // namespace orrin
