/*
 * Collects sockets and channels to wait on, keyed by descriptor in an unbalanced binary search
 * tree of entities that come from a store and are recycled through a free list. Up to POLL_LIMIT
 * entities are waited on with poll through SocketApi::select; past that an epoll instance is
 * created and kept. Entities live across cycles: reset and each reported result mark them, and at
 * the next wait marked entities are removed unless they were added again, so unchanged kernel
 * registrations survive. An optional interruptor's descriptors end a wait early, and results hold
 * the ready entities.
 */
#include "orrin_event_waiter.h"

#include "orrin_platform.h"
#include "orrin_socket_api.h"
#include "orrin_system.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace orrin {

namespace {

constexpr uint32_t MARKED = 1;         // to be removed at the next wait
constexpr uint32_t REGISTERED = 2;     // registered with the epoll instance
constexpr uint32_t HELD = 0x80000000u; // in the tree (not on the free list)
constexpr uint32_t POLL_LIMIT = 8;     // entities waited for with poll()
constexpr uint32_t CODE_EPOLL = ErrorCode::SYSCALL_FAILED;

// Caps a millisecond count at INT_MAX, since epoll_wait takes an int; 3000000000 becomes
// 2147483647.
int epollTimeout(uint64_t ms)
{
    return static_cast<int>(ms > INT_MAX ? INT_MAX : ms);
}

// Failed deletions are reported, not raised, so the removal or cleanup around them carries on.
void logFailedDelete(int err)
{
    ORRIN_REPORTF(2, CODE_EPOLL, "Failed at epoll_ctl( EPOLL_CTL_DEL ): errno = %d.", err);
}

} // namespace

EventWaiter::EventWaiter()
    : count(0), markedCount(0), root(nullptr), freeList(nullptr), serialCounter(0), epollFd(-1), interrupted(false)
{
}

EventWaiter::~EventWaiter()
{
    // Only the epoll descriptor is closed here; the waited-on descriptors are left open.
    if (epollFd != -1)
        ::close(epollFd);
}

EventWaiter::EventEntity* EventWaiter::find(int fd) const
{
    EventEntity* node = root;
    // Greater descriptors go to the greater side, others to the smaller side; null comes back when
    // fd is absent.
    while (node != nullptr && node->handle.fd != fd)
        node = fd > node->handle.fd ? node->greater : node->smaller;
    return node;
}

EventWaiter::EventEntity* EventWaiter::allocate()
{
    // The free list is chained through the smaller pointer; a freed entity is reused before the
    // store hands out a new one.
    if (freeList != nullptr) {
        EventEntity* entity = freeList;
        freeList = entity->smaller;
        return entity;
    }
    return store.next();
}

// Plain insert without rebalancing; setEventEntity links only descriptors that find did not see,
// so no equal keys arise there.
void EventWaiter::link(EventEntity* entity)
{
    entity->greater = nullptr;
    entity->smaller = nullptr;
    entity->parent = nullptr;
    if (root == nullptr) {
        root = entity;
        return;
    }
    EventEntity* node = root;
    for (;;) {
        EventEntity** child = entity->handle.fd > node->handle.fd ? &node->greater : &node->smaller;
        if (*child == nullptr) {
            *child = entity;
            entity->parent = node;
            return;
        }
        node = *child;
    }
}

void EventWaiter::unlink(EventEntity* entity)
{
    // Entities are relinked, never copied: epoll events and results point
    // at them.
    auto replace = [this](EventEntity* node, EventEntity* child) {
        if (node->parent == nullptr)
            root = child;
        else if (node->parent->smaller == node)
            node->parent->smaller = child;
        else
            node->parent->greater = child;
        if (child != nullptr)
            child->parent = node->parent;
    };
    // With one or no child, that child, possibly null, takes the entity's place.
    if (entity->smaller == nullptr) {
        replace(entity, entity->greater);
    } else if (entity->greater == nullptr) {
        replace(entity, entity->smaller);
    } else {
        // With two children, the in-order successor, the leftmost node of the greater subtree,
        // takes the entity's place; it has no smaller child.
        EventEntity* successor = entity->greater;
        while (successor->smaller != nullptr)
            successor = successor->smaller;
        // A successor deeper down first hands its spot to its own greater child, then adopts the
        // entity's greater subtree.
        if (successor->parent != entity) {
            replace(successor, successor->greater);
            successor->greater = entity->greater;
            successor->greater->parent = successor;
        }
        // Removing 5 with children 3 and 8, where 8 has the smaller child 6, puts 6 in 5's place
        // with 3 and 8 below it.
        replace(entity, successor);
        successor->smaller = entity->smaller;
        successor->smaller->parent = successor;
    }
}

void EventWaiter::registerWithEpoll(EventEntity* entity)
{
    struct epoll_event event;
    event.events = entity->events;
    // The entity pointer rides in the event data, so a ready event leads straight back to its
    // entity.
    event.data.ptr = entity;
    if ((entity->flags & REGISTERED) != 0) {
        if (epoll_ctl(epollFd, EPOLL_CTL_MOD, entity->handle.fd, &event) != 0) {
            // The descriptor was closed since (and its number perhaps
            // reused): the kernel dropped the registration with it.
            if (errno != ENOENT)
                ORRIN_RAISE_SYSCALL(errno, "epoll_ctl( EPOLL_CTL_MOD )", CODE_EPOLL, NO_MESSAGE);
            if (epoll_ctl(epollFd, EPOLL_CTL_ADD, entity->handle.fd, &event) != 0)
                ORRIN_RAISE_SYSCALL(errno, "epoll_ctl( EPOLL_CTL_ADD )", CODE_EPOLL, NO_MESSAGE);
        }
    } else if (epoll_ctl(epollFd, EPOLL_CTL_ADD, entity->handle.fd, &event) != 0) {
        ORRIN_RAISE_SYSCALL(errno, "epoll_ctl( EPOLL_CTL_ADD )", CODE_EPOLL, NO_MESSAGE);
    }
    entity->flags |= REGISTERED;
}

void EventWaiter::switchToEpoll()
{
    // Runs once the poll limit is passed, registering each held entity that is neither registered
    // nor marked; a marked one is registered only if it is added again before the next wait, and
    // is removed otherwise.
    epollFd = epoll_create1(EPOLL_CLOEXEC);
    if (epollFd == -1)
        ORRIN_RAISE(CODE_EPOLL, "Failed at epoll_create1().");
    store.forEach([this](EventEntity* entity) {
        if ((entity->flags & HELD) != 0 && (entity->flags & (MARKED | REGISTERED)) == 0)
            registerWithEpoll(entity);
    });
}

EventWaiter::EventEntity& EventWaiter::setEventEntity(const Handle& handle, uint32_t events, void* user)
{
    // At least one of READABLE or WRITABLE is required; any other bits are dropped.
    if ((events & (READABLE | WRITABLE)) == 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    events &= READABLE | WRITABLE;
    EventEntity* entity = find(handle.fd);
    uint32_t previous = 0;
    bool renewed = false;
    if (entity != nullptr) {
        previous = entity->events;
        // Re-adding a marked entity saves it from removal at the next wait.
        if ((entity->flags & MARKED) != 0) {
            entity->flags &= ~MARKED;
            --markedCount;
            renewed = true;
        }
    } else {
        entity = allocate();
        // Flags are set outright, so nothing carries over from a recycled slot.
        entity->flags = HELD;
        entity->handle = handle;
        link(entity);
        ++count;
    }
    // An existing entity takes the new handle too, so its kind follows the latest add.
    entity->handle = handle;
    // Each add gets a new serial, starting at 1, and clears the last reported events.
    entity->serial = ++serialCounter;
    entity->events = events;
    entity->user = user;
    entity->reported = 0;
    if (epollFd != -1) {
        // A registration carried over from an earlier cycle is renewed with
        // the kernel: the descriptor may have been closed and its number
        // reused meanwhile, and the old registration went with the old file.
        if ((entity->flags & REGISTERED) == 0 || renewed || events != previous)
            registerWithEpoll(entity);
    } else if (count > POLL_LIMIT) {
        switchToEpoll();
    }
    return *entity;
}

int32_t EventWaiter::addSocket(int fd, uint32_t events, void* user)
{
    // Kind 1 marks a socket; getSocketEvents looks only at these.
    return setEventEntity(Handle{1, fd}, events, user).serial;
}

int32_t EventWaiter::addChannel(int fd, void* user)
{
    // A channel is kind 0 and always waits for readability.
    return setEventEntity(Handle{0, fd}, READABLE, user).serial;
}

void EventWaiter::reset()
{
    // Without epoll, or with nothing held, every entity is dropped at once; with epoll they are
    // only marked, so those added again before the next wait keep their kernel registration.
    if (epollFd == -1 || count == 0) {
        store.clear();
        root = nullptr;
        freeList = nullptr;
        count = 0;
        markedCount = 0;
    } else {
        store.forEach([this](EventEntity* entity) {
            if ((entity->flags & HELD) != 0 && (entity->flags & MARKED) == 0) {
                entity->flags |= MARKED;
                ++markedCount;
            }
        });
    }
    results.clear();
    interrupted = false;
}

void EventWaiter::removeMarked()
{
    if (markedCount == 0)
        return;
    store.forEach([this](EventEntity* entity) {
        // Only entities both held and marked are removed; EBADF is not reported, as a closed
        // descriptor already lost its registration.
        if ((entity->flags & (HELD | MARKED)) != (HELD | MARKED))
            return;
        if ((entity->flags & REGISTERED) != 0 &&
            epoll_ctl(epollFd, EPOLL_CTL_DEL, entity->handle.fd, nullptr) != 0 && errno != EBADF)
            logFailedDelete(errno);
        unlink(entity);
        entity->flags = 0;
        entity->smaller = freeList;
        freeList = entity;
        --count;
    });
    markedCount = 0;
}

// Drops entities marked since the last cycle, then waits; with nothing held it returns true at
// once. Each reported entity records its events and is marked, so the following wait removes it
// unless it is added again.
bool EventWaiter::wait(uint32_t timeoutMs, EventInterruptor* interruptor)
{
    results.clear();
    removeMarked();
    interrupted = false;
    if (count == 0)
        return true;
    bool ready = epollFd == -1 ? waitPolling(timeoutMs, interruptor) : waitEpoll(timeoutMs, interruptor);
    for (uint32_t i = 0; i < results.size(); ++i) {
        EventEntity* entity = results[i].entity;
        entity->reported = results[i].events;
        if ((entity->flags & MARKED) == 0) {
            entity->flags |= MARKED;
            ++markedCount;
        }
    }
    return ready;
}

bool EventWaiter::waitPolling(uint32_t timeoutMs, EventInterruptor* interruptor)
{
    // The pollfd array is rebuilt each call: held entities first in store order, then interruptor
    // sockets, then channels; the result pass relies on this order.
    pollSet.clear();
    const uint32_t extra = interruptor == nullptr ? 0
                                                  : static_cast<uint32_t>(interruptor->getSockets().size() +
                                                                          interruptor->getChannels().size());
    pollSet.reserve(count + extra);
    store.forEach([this](EventEntity* entity) {
        if ((entity->flags & HELD) == 0)
            return;
        short wanted = 0;
        if ((entity->events & READABLE) != 0)
            wanted |= POLLIN;
        if ((entity->events & WRITABLE) != 0)
            wanted |= POLLOUT;
        pollSet.append(pollfd{entity->handle.fd, wanted, 0});
    });
    if (interruptor != nullptr) {
        for (const EventInterruptor::SocketEntry& socket : interruptor->getSockets()) {
            short wanted = 0;
            // Peer-closed is seen as readability here and confirmed after the poll.
            if ((socket.flags & (EventInterruptor::ON_READABLE | EventInterruptor::ON_PEER_CLOSED)) != 0)
                wanted |= POLLIN;
            if ((socket.flags & EventInterruptor::ON_WRITABLE) != 0)
                wanted |= POLLOUT;
            pollSet.append(pollfd{socket.fd, wanted, 0});
        }
        for (int channel : interruptor->getChannels())
            pollSet.append(pollfd{channel, POLLIN, 0});
    }
    if (!SocketApi::select(pollSet.data(), pollSet.size(), timeoutMs))
        return false;

    // poll() reports errors and hang-ups unasked; count them as select
    // does: readable on both, writable on an error.
    auto readable = [](const pollfd& entry) { return (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0; };
    auto writable = [](const pollfd& entry) { return (entry.revents & (POLLOUT | POLLERR)) != 0; };
    // Interruptor entries start at index count, right after the entities.
    uint32_t index = count;
    if (interruptor != nullptr) {
        const uint32_t sockets = static_cast<uint32_t>(interruptor->getSockets().size());
        // Any readable channel interrupts; the sockets are checked only if no channel did.
        for (uint32_t i = index + sockets; i < pollSet.size() && !interrupted; ++i)
            interrupted = readable(pollSet[i]);
        for (uint32_t i = 0; i < sockets && !interrupted; ++i) {
            const EventInterruptor::SocketEntry& socket = interruptor->getSockets()[i];
            const pollfd& entry = pollSet[index + i];
            uint8_t probe;
            // Peer-closed needs a readable socket whose one-byte peek returns 0, the end-of-stream
            // result; readable data alone does not count.
            interrupted = ((socket.flags & EventInterruptor::ON_READABLE) != 0 && readable(entry)) ||
                          ((socket.flags & EventInterruptor::ON_WRITABLE) != 0 && writable(entry)) ||
                          ((socket.flags & EventInterruptor::ON_PEER_CLOSED) != 0 && readable(entry) &&
                           SocketApi::peekCalmly(socket.fd, &probe, 1, nullptr) == 0);
        }
    }
    index = 0;
    // The store is walked in the same order as when building, so the running index pairs each
    // entity with its pollfd; only the events it asked for are kept.
    store.forEach([&](EventEntity* entity) {
        if ((entity->flags & HELD) == 0)
            return;
        const pollfd& entry = pollSet[index++];
        uint32_t events = 0;
        if ((entity->events & READABLE) != 0 && readable(entry))
            events |= READABLE;
        if ((entity->events & WRITABLE) != 0 && writable(entry))
            events |= WRITABLE;
        if (events != 0)
            results.append(Result{entity, events});
    });
    return true;
}

bool EventWaiter::waitEpoll(uint32_t timeoutMs, EventInterruptor* interruptor)
{
    // The interruptor's descriptors are registered for this wait only, with
    // no entity behind them; pollSet remembers them for the removal.
    pollSet.clear();
    // Deletes every temporary registration; it runs on every exit, failures included, so none
    // outlives the wait.
    auto removeTemporaries = [this]() {
        for (uint32_t i = 0; i < pollSet.size(); ++i) {
            if (epoll_ctl(epollFd, EPOLL_CTL_DEL, pollSet[i].fd, nullptr) != 0)
                logFailedDelete(errno);
        }
        pollSet.clear();
    };
    auto addTemporary = [&](int fd, uint32_t events) {
        struct epoll_event event;
        event.events = events;
        // A null data pointer tells an interruptor event from an entity event.
        event.data.ptr = nullptr;
        // A failed add first removes the ones already added, then raises.
        if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
            int err = errno;
            removeTemporaries();
            ORRIN_RAISE_SYSCALL(err, "epoll_ctl( EPOLL_CTL_ADD )", CODE_EPOLL, NO_MESSAGE);
        }
        pollSet.append(pollfd{fd, 0, 0});
    };
    if (interruptor != nullptr) {
        for (const EventInterruptor::SocketEntry& socket : interruptor->getSockets()) {
            uint32_t events = 0;
            if ((socket.flags & EventInterruptor::ON_READABLE) != 0)
                events |= EPOLLIN;
            if ((socket.flags & EventInterruptor::ON_WRITABLE) != 0)
                events |= EPOLLOUT;
            addTemporary(socket.fd, events);
        }
        for (int channel : interruptor->getChannels())
            addTemporary(channel, EPOLLIN);
    }
    // One slot per entity and per temporary lets a single epoll_wait report every ready
    // descriptor.
    const uint32_t wanted = count + pollSet.size();
    epollEvents.reserve(wanted);

    const bool limited = timeoutMs != INFINITE;
    // A limited wait keeps an absolute deadline on the monotonic clock, so a retry after EINTR
    // waits only the rest: 1000 ms with 400 ms spent leaves 600. INFINITE becomes -1, an endless
    // wait.
    const uint64_t deadline = limited ? Platform::getMonotonicMsec() + timeoutMs : 0;
    int timeout = limited ? epollTimeout(timeoutMs) : -1;
    int n;
    for (;;) {
        n = epoll_wait(epollFd, epollEvents.data(), static_cast<int>(wanted), timeout);
        if (n >= 0)
            break;
        if (errno != EINTR) {
            int err = errno;
            removeTemporaries();
            ORRIN_RAISE_SYSCALL(err, "epoll_wait()", CODE_EPOLL, NO_MESSAGE);
        }
        // A signal (SIGCHLD of a finished child, for one) must not cut the
        // wait short: go on with what is left of it.
        if (limited) {
            uint64_t now = Platform::getMonotonicMsec();
            timeout = epollTimeout(now >= deadline ? 0 : deadline - now);
        }
    }
    // Interruptor events set interrupted but give no result; entity events keep their epoll bits.
    for (int i = 0; i < n; ++i) {
        const struct epoll_event& event = epollEvents[static_cast<uint32_t>(i)];
        EventEntity* entity = static_cast<EventEntity*>(event.data.ptr);
        if (entity == nullptr) {
            interrupted = true;
            continue;
        }
        uint32_t events = event.events;
        // An error or hang-up makes the descriptor ready for what it waits
        // for, as poll and select report it: the caller's read or write then
        // meets the condition.
        if ((events & (EPOLLERR | EPOLLHUP)) != 0)
            events |= entity->events;
        results.append(Result{entity, events});
    }
    removeTemporaries();
    // True only when epoll_wait reported an event, an interruptor event alone included; a timeout
    // gives false.
    return n > 0;
}

uint32_t EventWaiter::getSocketEvents(int fd) const
{
    // A linear search of this wait's results for a socket with that descriptor; channels and
    // descriptors that were not ready give 0.
    for (uint32_t i = 0; i < results.size(); ++i) {
        const EventEntity* entity = results[i].entity;
        if (entity->handle.kind == 1 && entity->handle.fd == fd)
            return results[i].events;
    }
    return 0;
}

} // namespace orrin
