/*
 * Plain TCP session over one SocketHandle. The Once methods make a single non-blocking recv or
 * send and report through an events bitmask and a STATUS. They consume the readiness bit they act
 * on, so a caller waits with wait and then spends each ready event on one readOnce or writeOnce.
 * read, write and peek delegate to the handle's own blocking-style calls. pryInfo answers
 * descriptor, peer and local address queries from the live socket. Most operations raise
 * ILLEGAL_STATE while the descriptor is -1.
 */
#include "orrin_tcp_connection.h"

#include "orrin_inet_address.h"
#include "orrin_inet_name_port.h"
#include "orrin_system.h"

#include <cerrno>
#include <sys/socket.h>

namespace orrin {

namespace {

// buf may be null only when len is 0; the Once methods answer that case with 0 before looking at
// events.
void checkOnceArgs(const void* buf, uint32_t len, const uint32_t* events, const TwoWaySession::STATUS* status)
{
    if (events == nullptr || status == nullptr || (buf == nullptr && len != 0))
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

// A peer that reset or whose receiving side is gone has ended the session
// as surely as one that sent its FIN.
bool isPeerGone(int err)
{
    return err == ECONNRESET || err == EPIPE || err == ENOTCONN;
}

} // namespace

int TcpConnection::requireDescriptor() const
{
    int fd = socket.getDescriptor();
    if (fd == -1)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Socket is not yet created.");
    return fd;
}

// Closing an unopened connection does nothing, so close may be repeated; the flag is ignored.
void TcpConnection::close(bool)
{
    if (socket.getDescriptor() != -1)
        socket.close();
}

void TcpConnection::shutdown()
{
    shutdown(SHUT_RDWR);
}

uint32_t TcpConnection::readOnce(uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status)
{
    checkOnceArgs(buf, len, events, status);
    int fd = requireDescriptor();
    *status = STATUS_NONE;
    if (len == 0)
        return 0;
    // Without EVENT_READ the caller has no readiness to spend, so nothing is read, and
    // STATUS_NOT_READABLE tells it to wait first.
    if ((*events & EVENT_READ) == 0) {
        *status = STATUS_NOT_READABLE;
        return 0;
    }
    *events &= ~EVENT_READ;
    // recv returns ssize_t. The cap keeps the count within the positive int32 range, so a len of
    // 0xFFFFFFFF becomes 2147483647, and at most that many bytes come back.
    if (len > 0x7FFFFFFF)
        len = 0x7FFFFFFF;
    for (;;) {
        ssize_t n = ::recv(fd, buf, len, MSG_DONTWAIT);
        if (n > 0)
            return static_cast<uint32_t>(n);
        // A zero return from recv is the peer's orderly shutdown.
        if (n == 0) {
            *status = STATUS_CLOSED_BY_PEER;
            return 0;
        }
        int err = errno;
        if (err == EINTR)
            continue;
        // The readiness turned out to be spurious; returning 0 with STATUS_NONE lets the caller
        // wait again.
        if (err == EAGAIN || err == EWOULDBLOCK)
            return 0;
        if (isPeerGone(err)) {
            *status = STATUS_CLOSED_BY_PEER;
            return 0;
        }
        ORRIN_RAISE_SYSCALL(err, "recv()", ErrorCode::RECEIVE_FAILED, NO_MESSAGE);
    }
}

uint32_t TcpConnection::writeOnce(const uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status)
{
    checkOnceArgs(buf, len, events, status);
    int fd = requireDescriptor();
    *status = STATUS_NONE;
    if (len == 0)
        return 0;
    if ((*events & EVENT_WRITE) == 0) {
        *status = STATUS_NOT_WRITABLE;
        return 0;
    }
    *events &= ~EVENT_WRITE;
    if (len > 0x7FFFFFFF)
        len = 0x7FFFFFFF;
    for (;;) {
        // Readiness promised room for at least one byte; taking only what
        // fits keeps a stalled peer from holding the caller beyond its wait.
        ssize_t n = ::send(fd, buf, len, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0)
            return static_cast<uint32_t>(n);
        int err = errno;
        if (err == EINTR)
            continue;
        if (err == EAGAIN || err == EWOULDBLOCK)
            return 0;
        // MSG_NOSIGNAL turns a send to a closed peer into EPIPE instead of SIGPIPE, so the case
        // reaches this check.
        if (isPeerGone(err)) {
            *status = STATUS_CLOSED_BY_PEER;
            return 0;
        }
        ORRIN_RAISE_SYSCALL(err, "send()", ErrorCode::SEND_FAILED, NO_MESSAGE);
    }
}

// Sends here go straight to the kernel, so there is nothing to flush: only the arguments are
// checked and STATUS_NONE is reported.
void TcpConnection::flushOnce(uint32_t* events, STATUS* status)
{
    if (events == nullptr || status == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    *status = STATUS_NONE;
}

uint32_t TcpConnection::read(uint8_t* buf, uint32_t len)
{
    requireDescriptor();
    return socket.recv(buf, len);
}

uint32_t TcpConnection::write(const uint8_t* buf, uint32_t len)
{
    requireDescriptor();
    return socket.send(buf, len);
}

// Returns false for keys not handled here and when the socket has no peer or local address. out
// must point to the type that matches key.
bool TcpConnection::pryInfo(INFO key, void* out) const
{
    if (out == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    switch (key) {
    case INFO_DESCRIPTOR: {
        int fd = socket.getDescriptor();
        if (fd == -1)
            return false;
        *static_cast<int*>(out) = fd;
        return true;
    }
    case INFO_PEER_ADDR_PORT:
    case INFO_PEER_ADDR:
    case INFO_PEER_PORT:
    // A host query answers with the numeric form of the peer address, since this class stores no
    // name.
    case INFO_PEER_HOST:
    case INFO_PEER_NAME_PORT: {
        InetAddrPort peer = socket.getPeerNameCalmly();
        if (peer.getAddr().isEmpty())
            return false;
        if (key == INFO_PEER_ADDR_PORT)
            *static_cast<InetAddrPort*>(out) = peer;
        else if (key == INFO_PEER_ADDR)
            *static_cast<Bytes*>(out) = peer.getAddr();
        else if (key == INFO_PEER_PORT)
            *static_cast<uint16_t*>(out) = peer.getPort();
        else if (key == INFO_PEER_HOST)
            *static_cast<String*>(out) = InetAddress::makeNumericName(peer.getAddr());
        else
            *static_cast<InetNamePort*>(out) =
                InetNamePort(InetAddress::makeNumericName(peer.getAddr()), peer.getPort());
        return true;
    }
    case INFO_LOCAL_ADDR_PORT:
    case INFO_LOCAL_ADDR:
    case INFO_LOCAL_PORT: {
        InetAddrPort local = socket.getSockNameCalmly();
        if (local.getAddr().isEmpty())
            return false;
        if (key == INFO_LOCAL_ADDR_PORT)
            *static_cast<InetAddrPort*>(out) = local;
        else if (key == INFO_LOCAL_ADDR)
            *static_cast<Bytes*>(out) = local.getAddr();
        else
            *static_cast<uint16_t*>(out) = local.getPort();
        return true;
    }
    }
    return false;
}

// Only the two lowest event bits are passed to the socket and written back, so any other bits the
// caller set are cleared on success. On false, events is left as given.
bool TcpConnection::wait(uint32_t* events, uint32_t timeoutMs) const
{
    if (events == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    requireDescriptor();
    uint32_t ready = 0;
    if (!socket.wait(&ready, *events & 3, timeoutMs))
        return false;
    *events = ready & 3;
    return true;
}

void TcpConnection::setSocket(const SocketHandle& value)
{
    socket = value;
}

void TcpConnection::shutdown(int how)
{
    requireDescriptor();
    socket.shutdown(how);
}

uint32_t TcpConnection::peek(uint8_t* buf, uint32_t len)
{
    requireDescriptor();
    return socket.peek(buf, len);
}

bool TcpConnection::isOpened() const
{
    return socket.getDescriptor() != -1;
}

const SocketHandle& TcpConnection::getSocket() const
{
    requireDescriptor();
    return socket;
}

} // namespace orrin
