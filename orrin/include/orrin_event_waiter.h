#ifndef ORRIN_EVENT_WAITER_H
#define ORRIN_EVENT_WAITER_H

#include "orrin_array_banks_buffer.h"
#include "orrin_event_interruptor.h"
#include "orrin_inline_buffer.h"
#include "orrin_noncopyable.h"

#include <cstdint>
#include <poll.h>
#include <sys/epoll.h>

namespace orrin {

// Waits in the calling thread for several descriptors at once: sockets
// (readable and/or writable) and channels (readable), until some are ready,
// a time-out passes, or an EventInterruptor fires. Up to eight entities are
// waited for with poll(); from the ninth on the waiter switches for good to
// an epoll instance whose registrations it keeps across cycles.
//
// It is driven in cycles: reset, register what this step waits for, wait
// with the time to the nearest deadline, read the results. An entity that
// was reported stays watched only when it is registered again before the
// next wait. A signal never cuts a wait short: it resumes with the time left
// on the monotonic clock. Belongs to one thread.
class EventWaiter : private noncopyable {
public:
    // Events: EPOLLIN and EPOLLOUT.
    static constexpr uint32_t READABLE = 1;
    static constexpr uint32_t WRITABLE = 4;
    static constexpr uint32_t INFINITE = 0xFFFFFFFF;

    struct Handle {
        int32_t kind; // 1 socket, 0 channel
        int32_t fd;
    };

    struct EventEntity {
        Handle handle;
        uint32_t flags; // MARKED, REGISTERED
        int32_t serial;
        uint32_t events;   // requested
        uint32_t reported; // by the last wait
        void* user;
        EventEntity* parent;
        EventEntity* greater;
        EventEntity* smaller;
    };

    EventWaiter();
    virtual ~EventWaiter();

    // Registers the descriptor for the events (READABLE and/or WRITABLE;
    // others are dropped) with the user pointer, replacing an earlier
    // registration of the same descriptor. Events without either bit raise
    // ErrorCode::ARGUMENT_REQUIRED. In epoll mode a failing epoll_ctl raises ErrorCode::SYSCALL_FAILED; switching
    // to epoll mode may raise ErrorCode::SYSCALL_FAILED "Failed at epoll_create1().".
    EventEntity& setEventEntity(const Handle& handle, uint32_t events, void* user);
    // setEventEntity for a socket; the entity's serial number.
    int32_t addSocket(int fd, uint32_t events, void* user);
    int32_t addReadable(int fd) { return addSocket(fd, READABLE, nullptr); }
    int32_t addWritable(int fd) { return addSocket(fd, WRITABLE, nullptr); }
    // setEventEntity for a channel, waited for readability.
    int32_t addChannel(int fd, void* user);

    // Starts a new registration cycle and forgets the last results.
    void reset();
    bool isEmpty() const { return count == 0; }
    // True once the waiter has switched to epoll.
    bool isEpollMode() const { return epollFd != -1; }

    // Waits up to timeoutMs (INFINITE: no limit). With no entity returns
    // true at once. Otherwise true when something was ready (also when only
    // the interruptor's descriptors were), false on time-out. A failing wait
    // raises ErrorCode::WAIT_FAILED (poll) or ErrorCode::SYSCALL_FAILED (epoll).
    bool wait(uint32_t timeoutMs, EventInterruptor* interruptor);

    // The events the last wait reported for the socket, 0 when none. An
    // error or hang-up reports the events that were asked for.
    uint32_t getSocketEvents(int fd) const;
    bool isSocketReadable(int fd) const { return (getSocketEvents(fd) & READABLE) != 0; }
    bool isSocketWritable(int fd) const { return (getSocketEvents(fd) & WRITABLE) != 0; }
    // The last wait ended through the interruptor.
    bool isInterrupted() const { return interrupted; }

private:
    struct Result {
        EventEntity* entity;
        uint32_t events;
    };

    EventEntity* find(int fd) const;
    EventEntity* allocate();
    void link(EventEntity* entity);
    void unlink(EventEntity* entity);
    void removeMarked();
    void registerWithEpoll(EventEntity* entity);
    void switchToEpoll();
    bool waitPolling(uint32_t timeoutMs, EventInterruptor* interruptor);
    bool waitEpoll(uint32_t timeoutMs, EventInterruptor* interruptor);

    ArrayBanksBuffer<EventEntity, 16> store;
    uint32_t count;
    uint32_t markedCount;
    EventEntity* root;
    EventEntity* freeList;
    int32_t serialCounter;
    int epollFd;
    InlineBuffer<struct epoll_event, 16> epollEvents;
    InlineBuffer<Result, 8> results;
    InlineBuffer<struct pollfd, 16> pollSet;
    bool interrupted;
};

} // namespace orrin

#endif
