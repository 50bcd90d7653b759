/*
 * SocketHandle keeps its descriptor in a reference-counted context reached through getContext and
 * forwards each operation to SocketApi. Each method first resolves the descriptor:
 * requireDescriptor raises when it is -1, while the Calmly methods use getDescriptor and return an
 * empty or -1 result instead. InetAddrPort arguments become a SocketAddress through
 * SocketApi::makeSockAddr before sending, and received sender addresses come back through
 * senderOf. SOCKET_OPS supplies the close step, which shuts the socket down before closing it.
 */
#include "orrin_socket_handle.h"

#include "orrin_socket_api.h"
#include "orrin_system.h"

#include <cerrno>
#include <unistd.h>

namespace orrin {

namespace {

constexpr uint32_t CODE_SOCKET = ErrorCode::NOT_OPEN;

// The last holder shuts both directions down before closing, so that a
// peer learns of the end even when a child process still holds a copy.
void closeSocket(int fd, void*)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// Every SocketHandle returns this one table from getHandleOps, so all copies close through
// closeSocket.
const HandleHolder<int>::HandleOps SOCKET_OPS = {nullptr, &closeSocket, -1};

InetAddrPort senderOf(const SocketAddress& address)
{
    // A zero length, as left by an interrupted or reset receive, gives a default InetAddrPort
    // instead of raising.
    if (address.length == 0)
        return InetAddrPort();
    return SocketApi::makeAddrPort(*address.get());
}

} // namespace

const HandleHolder<int>::HandleOps& SocketHandle::getHandleOps() const
{
    return SOCKET_OPS;
}

PlatformSocketHandle SocketHandle::getDescriptor() const
{
    Context* context = getContext();
    if (context == nullptr)
        return -1;
    // A context whose reference count has dropped to 0 yields its invalid value rather than the
    // stored descriptor.
    if (Platform::atomicLoad(&context->refcount) == 0)
        return context->invalid;
    return context->loadHandle();
}

PlatformSocketHandle SocketHandle::requireDescriptor() const
{
    PlatformSocketHandle fd = getDescriptor();
    if (fd == -1)
        ORRIN_RAISE(CODE_SOCKET, "Socket not opened.");
    return fd;
}

bool SocketHandle::openCalmly(int family, int type, int protocol)
{
    // Opening a handle that already holds a descriptor raises even here; only a failed socket call
    // returns false.
    if (getDescriptor() != -1)
        ORRIN_RAISE(CODE_SOCKET, "Socket already opened.");
    PlatformSocketHandle fd = SocketApi::openCalmly(family, type, protocol);
    if (fd == -1)
        return false;
    setHandle(fd);
    return true;
}

void SocketHandle::open(int family, int type, int protocol)
{
    if (getDescriptor() != -1)
        ORRIN_RAISE(CODE_SOCKET, "Socket already opened.");
    // SocketApi::open raises on failure, so setHandle only ever receives a real descriptor.
    setHandle(SocketApi::open(family, type, protocol));
}

void SocketHandle::close()
{
    PlatformSocketHandle fd = getDescriptor();
    if (fd == -1)
        return;
    ::shutdown(fd, SHUT_RDWR);
    *this = SocketHandle();
}

bool SocketHandle::bindCalmly(const struct sockaddr* addr, uint32_t length) const
{
    return SocketApi::bindCalmly(requireDescriptor(), addr, length);
}

void SocketHandle::bind(const struct sockaddr* addr, uint32_t length) const
{
    SocketApi::bind(requireDescriptor(), addr, length);
}

uint32_t SocketHandle::recv(uint8_t* buffer, uint32_t length) const
{
    return SocketApi::recv(requireDescriptor(), buffer, length);
}

uint32_t SocketHandle::peek(uint8_t* buffer, uint32_t length) const
{
    return SocketApi::peek(requireDescriptor(), buffer, length);
}

uint32_t SocketHandle::send(const uint8_t* data, uint32_t length) const
{
    return SocketApi::send(requireDescriptor(), data, length);
}

uint32_t SocketHandle::sendto(const uint8_t* data, uint32_t length, const struct sockaddr* to,
                              uint32_t toLength) const
{
    return SocketApi::sendto(requireDescriptor(), data, length, to, toLength);
}

uint32_t SocketHandle::sendto(const uint8_t* data, uint32_t length, const InetAddrPort& to) const
{
    PlatformSocketHandle fd = requireDescriptor();
    // The data check comes before makeSockAddr, which raises for an address that is neither 4 nor
    // 16 bytes.
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    SocketAddress address;
    SocketApi::makeSockAddr(address, to);
    return SocketApi::sendto(fd, data, length, address.get(), address.length);
}

int SocketHandle::sendtoCalmly(const uint8_t* data, uint32_t length, const InetAddrPort& to, uint32_t* sent) const
{
    PlatformSocketHandle fd = getDescriptor();
    // Returns -1 for a closed handle or bad data, but makeSockAddr below still raises for a
    // malformed address.
    if (fd == -1 || (data == nullptr && length != 0))
        return -1;
    SocketAddress address;
    SocketApi::makeSockAddr(address, to);
    return SocketApi::sendtoCalmly(fd, data, length, address.get(), address.length, sent);
}

uint32_t SocketHandle::sendmsgpkt(const uint8_t* data, uint32_t length, const InetAddrPort& to,
                                  const SocketMsgPktInfo& info) const
{
    PlatformSocketHandle fd = requireDescriptor();
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    SocketAddress address;
    SocketApi::makeSockAddr(address, to);
    return SocketApi::sendmsgpkt(fd, data, length, address.get(), address.length, info);
}

uint32_t SocketHandle::recvfrom(uint8_t* buffer, uint32_t length, InetAddrPort* from) const
{
    SocketAddress address;
    // length starts at the full storage size so the kernel may fill the whole storage, and it
    // comes back as the real address length, or 0 after an interrupted or reset receive.
    address.length = sizeof(address.storage);
    uint32_t n = SocketApi::recvfrom(requireDescriptor(), buffer, length, address.get(), &address.length);
    if (from != nullptr)
        *from = senderOf(address);
    return n;
}

uint32_t SocketHandle::peekfrom(uint8_t* buffer, uint32_t length, InetAddrPort* from) const
{
    SocketAddress address;
    address.length = sizeof(address.storage);
    uint32_t n = SocketApi::peekfrom(requireDescriptor(), buffer, length, address.get(), &address.length);
    if (from != nullptr)
        *from = senderOf(address);
    return n;
}

uint32_t SocketHandle::recvmsgpkt(uint8_t* buffer, uint32_t length, InetAddrPort* from, SocketMsgPktInfo* info) const
{
    SocketAddress address;
    address.length = sizeof(address.storage);
    // false consumes the datagram; peekmsgpkt passes true to leave it queued.
    uint32_t n = SocketApi::recvmsgpktx(requireDescriptor(), buffer, length, address.get(), &address.length, info,
                                        false);
    if (from != nullptr)
        *from = senderOf(address);
    return n;
}

uint32_t SocketHandle::peekmsgpkt(uint8_t* buffer, uint32_t length, InetAddrPort* from, SocketMsgPktInfo* info) const
{
    SocketAddress address;
    address.length = sizeof(address.storage);
    uint32_t n = SocketApi::recvmsgpktx(requireDescriptor(), buffer, length, address.get(), &address.length, info,
                                        true);
    if (from != nullptr)
        *from = senderOf(address);
    return n;
}

bool SocketHandle::wait(uint32_t events, uint32_t ms) const
{
    // A null ready lets waitEx discard the ready bits; the result is true only when a requested
    // event occurred, or when events is 0.
    return SocketApi::waitEx(requireDescriptor(), nullptr, events, ms);
}

bool SocketHandle::wait(uint32_t* ready, uint32_t events, uint32_t ms) const
{
    return SocketApi::waitEx(requireDescriptor(), ready, events, ms);
}

void SocketHandle::shutdown(int how) const
{
    SocketApi::shutdown(requireDescriptor(), how);
}

void SocketHandle::setOptionOfInt(int level, int name, int value) const
{
    SocketApi::setoptInt(requireDescriptor(), level, name, value);
}

InetAddrPort SocketHandle::getSockName() const
{
    PlatformSocketHandle fd = requireDescriptor();
    SocketAddress address;
    socklen_t length = sizeof(address.storage);
    if (::getsockname(fd, address.get(), &length) != 0)
        ORRIN_RAISE_SYSCALL(errno, "getsockname()", CODE_SOCKET, NO_MESSAGE);
    // makeAddrPort raises for families other than IPv4 and IPv6, such as a Unix domain socket.
    return SocketApi::makeAddrPort(*address.get());
}

InetAddrPort SocketHandle::getSockNameCalmly() const
{
    PlatformSocketHandle fd = getDescriptor();
    SocketAddress address;
    socklen_t length = sizeof(address.storage);
    // A closed handle or failed call gives an empty InetAddrPort, but an unknown address family
    // still raises in makeAddrPort.
    if (fd == -1 || ::getsockname(fd, address.get(), &length) != 0)
        return InetAddrPort();
    return SocketApi::makeAddrPort(*address.get());
}

InetAddrPort SocketHandle::getPeerNameCalmly() const
{
    PlatformSocketHandle fd = getDescriptor();
    SocketAddress address;
    socklen_t length = sizeof(address.storage);
    // An unconnected socket fails getpeername with ENOTCONN and so yields an empty InetAddrPort.
    if (fd == -1 || ::getpeername(fd, address.get(), &length) != 0)
        return InetAddrPort();
    return SocketApi::makeAddrPort(*address.get());
}

} // namespace orrin
