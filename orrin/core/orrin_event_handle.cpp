/*
 * Wraps a nonblocking, close-on-exec eventfd whose counter is raised to wake whoever waits on it.
 * The HandleHolder base reaches the open and close functions through a shared ops table, with -1
 * as the empty handle. The descriptor is opened at construction or lazily on the first calm
 * lookup.
 */
#include "orrin_event_handle.h"

#include "orrin_scoped_lock.h"
#include "orrin_system.h"

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orrin {

namespace {

const HandleHolder<int>::HandleOps EVENT_OPS = {&EventHandle::openHandle, &EventHandle::closeHandle, -1};

// Context flag: the lazy open was tried.
constexpr uint8_t OPEN_TRIED = 1;

} // namespace

EventHandle::EventHandle(bool open)
{
    setHandle(open ? openHandle(nullptr, false) : -1);
}

const HandleHolder<int>::HandleOps& EventHandle::getHandleOps() const
{
    return EVENT_OPS;
}

PlatformEventHandle EventHandle::openHandle(void*, bool calmly)
{
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // With calmly set a failure is not raised, and -1 goes back to the caller.
    if (fd == -1 && !calmly)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at eventfd().");
    return fd;
}

void EventHandle::closeHandle(PlatformEventHandle handle, void*)
{
    if (handle >= 0)
        ::close(handle);
}

PlatformEventHandle EventHandle::getHandleCalmly() const
{
    Context* context = getContext();
    // A missing or released context yields -1 without opening anything.
    if (context == nullptr || Platform::atomicLoad(&context->refcount) == 0)
        return -1;
    int fd = context->loadHandle();
    if (fd != -1)
        return fd;
    ScopedLock guard(*System::getInstance());
    // The check repeats under the System lock so only one thread opens, and OPEN_TRIED keeps a
    // failed open from being retried on every call.
    if (context->loadHandle() == -1 && (context->flags & OPEN_TRIED) == 0) {
        context->flags |= OPEN_TRIED;
        context->openHandle(true);
    }
    return context->loadHandle();
}

void EventHandle::signal() const
{
    const int fd = getHandle();
    const uint64_t one = 1;
    ssize_t written;
    // The 8-byte value 1 is added to the eventfd counter; a write cut by a signal is retried, and
    // any other short or failed write raises.
    do {
        written = ::write(fd, &one, sizeof(one));
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(sizeof(one)))
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at write().");
}

} // namespace orrin
