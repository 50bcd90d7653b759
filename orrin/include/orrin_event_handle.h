#ifndef ORRIN_EVENT_HANDLE_H
#define ORRIN_EVENT_HANDLE_H

#include "orrin_handle_holder.h"

namespace orrin {

typedef int PlatformEventHandle;

// A wake-up event over a non-blocking, close-on-exec eventfd, shared by its
// copies: one thread signals, another thread's EventWaiter (the descriptor
// registered as a channel) wakes up. Whoever waits on the descriptor drains
// the counter; until then the descriptor stays readable. The last copy
// closes the descriptor.
class EventHandle : public HandleHolder<int> {
public:
    // true opens the descriptor at once (failure raises ErrorCode::SYSCALL_FAILED "Failed at
    // eventfd()."); false opens it on first use.
    explicit EventHandle(bool open);
    EventHandle(const EventHandle&) = default;
    EventHandle& operator=(const EventHandle&) = default;
    ~EventHandle() override = default;

    const HandleOps& getHandleOps() const override;

    // eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); failure gives -1 when calmly,
    // else raises ErrorCode::SYSCALL_FAILED "Failed at eventfd().".
    static PlatformEventHandle openHandle(void* user, bool calmly);
    // Closes a descriptor of 0 or above.
    static void closeHandle(PlatformEventHandle handle, void* user);

    // The descriptor, opened on first use under the System lock; -1 when it
    // cannot be opened (the open is tried once) or the holder is empty.
    PlatformEventHandle getHandleCalmly() const;

    // Adds 1 to the counter (opening the descriptor first when needed). An
    // empty holder raises ErrorCode::NOT_FOUND "This instance does not hold the
    // handle."; a write that does not take 8 bytes raises ErrorCode::SYSCALL_FAILED "Failed
    // at write().".
    void signal() const;
};

} // namespace orrin

#endif
