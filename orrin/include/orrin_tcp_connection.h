#ifndef ORRIN_TCP_CONNECTION_H
#define ORRIN_TCP_CONNECTION_H

#include "orrin_noncopyable.h"
#include "orrin_socket_handle.h"
#include "orrin_two_way_session.h"

#include <cstdint>

namespace orrin {

// The two-way session over one connected TCP socket, shared with whoever
// handed it over (the descriptor closes with its last holder).
//
// The once-operations never block: readOnce and writeOnce make one
// non-blocking call (MSG_DONTWAIT, and MSG_NOSIGNAL for sends), so a caller
// that waited for readiness with a time-out is never held up beyond it by a
// peer that stalls; a call that would block transfers nothing and reports
// STATUS_NONE. A peer that has gone (end of stream, reset, broken pipe) is
// reported as 0 with STATUS_CLOSED_BY_PEER. The blocking read and write use
// SocketHandle::recv and SocketHandle::send.
//
// Every operation that needs a descriptor raises ErrorCode::ILLEGAL_STATE "Socket is not yet
// created." when none is held; argument errors raise ErrorCode::ARGUMENT_REQUIRED; socket errors
// raise as SocketHandle and SocketApi raise them.
class TcpConnection : public TwoWaySession, private noncopyable {
public:
    TcpConnection() = default;
    explicit TcpConnection(const SocketHandle& socket) : socket(socket) {}
    ~TcpConnection() override = default;

    // Shuts both directions down (for every holder of the descriptor) and
    // drops this object's reference; the flag is ignored; nothing happens
    // without a descriptor.
    void close(bool flag) override;
    // shutdown(SHUT_RDWR).
    void shutdown() override;
    uint32_t readOnce(uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status) override;
    uint32_t writeOnce(const uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status) override;
    // Argument checks, status 0: TCP keeps no output of its own.
    void flushOnce(uint32_t* events, STATUS* status) override;
    uint32_t read(uint8_t* buf, uint32_t len) override;
    uint32_t write(const uint8_t* buf, uint32_t len) override;
    using TwoWaySession::write;
    void flush() override {}
    // Keys 0 to 8 from the descriptor, getpeername and getsockname (key 4:
    // the numeric peer address); false when the lookup fails. Never raises
    // but for a null out (ErrorCode::ARGUMENT_REQUIRED).
    bool pryInfo(INFO key, void* out) const override;
    // Waits for the requested bits (events & 3); on readiness stores the
    // ready bits and returns true; on time-out returns false with events
    // unchanged.
    bool wait(uint32_t* events, uint32_t timeoutMs) const override;

    // Adopts a connected socket, shared with the caller.
    virtual void setSocket(const SocketHandle& value);
    // SHUT_RD 0, SHUT_WR 1, SHUT_RDWR 2.
    virtual void shutdown(int how);
    // Receives without consuming.
    virtual uint32_t peek(uint8_t* buf, uint32_t len);
    virtual bool isOpened() const;
    virtual const SocketHandle& getSocket() const;

protected:
    // The held descriptor, or ErrorCode::ILLEGAL_STATE "Socket is not yet created.".
    int requireDescriptor() const;

private:
    SocketHandle socket;
};

typedef smart_ptr<TcpConnection> TcpConnectionPtr;

} // namespace orrin

#endif
