#ifndef ORRIN_EVENT_INTERRUPTOR_H
#define ORRIN_EVENT_INTERRUPTOR_H

#include "orrin_vector.h"

#include <cstdint>

namespace orrin {

// Descriptors that end an EventWaiter::wait early when they become ready:
// channels (event descriptors and the like) interrupt when readable; sockets
// as their flags say. Built by the owner that wants to be able to interrupt;
// the waiter only reads it.
class EventInterruptor {
public:
    // Socket flags.
    static constexpr uint32_t ON_READABLE = 1;
    static constexpr uint32_t ON_WRITABLE = 2;
    // Interrupts when the peer has closed the connection (checked only while
    // the waiter waits with poll, that is with at most eight entities).
    static constexpr uint32_t ON_PEER_CLOSED = 4;

    struct SocketEntry {
        int fd;
        uint32_t flags;
    };

    EventInterruptor() = default;
    virtual ~EventInterruptor() = default;

    void addChannel(int fd) { channels.push_back(fd); }
    void addSocket(int fd, uint32_t flags) { sockets.push_back(SocketEntry{fd, flags}); }
    void clear()
    {
        channels.clear();
        sockets.clear();
    }

    const Vector<int>& getChannels() const { return channels; }
    const Vector<SocketEntry>& getSockets() const { return sockets; }

private:
    Vector<int> channels;
    Vector<SocketEntry> sockets;
};

} // namespace orrin

#endif
