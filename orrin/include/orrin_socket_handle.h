#ifndef ORRIN_SOCKET_HANDLE_H
#define ORRIN_SOCKET_HANDLE_H

#include "orrin_handle_holder.h"
#include "orrin_inet_addr_port.h"
#include "orrin_list.h"
#include "orrin_socket_msg_pkt_info.h"

#include <cstdint>
#include <sys/socket.h>

namespace orrin {

typedef int PlatformSocketHandle;

// Shared owner of one socket descriptor: copies share it, and the last
// holder to let go shuts both directions down and closes it. Sockets are
// opened close-on-exec. A default SocketHandle holds nothing.
//
// Every operation below except openCalmly, open, close, sendtoCalmly and the
// calm name getters raises ErrorCode::NOT_OPEN "Socket not opened." on an empty handle;
// the rest raise as the SocketApi functions they call.
class SocketHandle : public HandleHolder<int> {
public:
    SocketHandle() = default;
    SocketHandle(const SocketHandle&) = default;
    SocketHandle& operator=(const SocketHandle&) = default;
    ~SocketHandle() override = default;

    const HandleOps& getHandleOps() const override;

    // The descriptor, or -1 when the handle holds none (never raises).
    PlatformSocketHandle getDescriptor() const;

    // socket(); false when it fails. A handle that already holds a
    // descriptor raises ErrorCode::NOT_OPEN "Socket already opened." (also here). The
    // new descriptor gets a context of this holder's own.
    bool openCalmly(int family, int type, int protocol);
    // As openCalmly, raising ErrorCode::SOCKET_OPEN_FAILED in the system-call form for socket().
    void open(int family, int type, int protocol);
    // Shuts the connection down for every holder at once, then drops this
    // holder's reference; the last holder closes the descriptor.
    void close();

    bool bindCalmly(const struct sockaddr* addr, uint32_t length) const;
    void bind(const struct sockaddr* addr, uint32_t length) const;
    uint32_t recv(uint8_t* buffer, uint32_t length) const;
    uint32_t peek(uint8_t* buffer, uint32_t length) const;
    uint32_t send(const uint8_t* data, uint32_t length) const;
    uint32_t sendto(const uint8_t* data, uint32_t length, const struct sockaddr* to, uint32_t toLength) const;
    // Null data with a length raises ErrorCode::ARGUMENT_REQUIRED; a bad address raises as
    // SocketApi::makeSockAddr.
    uint32_t sendto(const uint8_t* data, uint32_t length, const InetAddrPort& to) const;
    // The count sent (0 for an interrupted send or an unreachable network),
    // -1 for an empty handle, null data with a length or a failure.
    int sendtoCalmly(const uint8_t* data, uint32_t length, const InetAddrPort& to, uint32_t* sent) const;
    uint32_t sendmsgpkt(const uint8_t* data, uint32_t length, const InetAddrPort& to,
                        const SocketMsgPktInfo& info) const;
    // One datagram; from (when given) receives the sender, or an empty
    // address with port 0 when the system gave none.
    uint32_t recvfrom(uint8_t* buffer, uint32_t length, InetAddrPort* from) const;
    uint32_t peekfrom(uint8_t* buffer, uint32_t length, InetAddrPort* from) const;
    // As recvfrom, also filling info (when given) from the packet
    // information the socket was told to deliver.
    uint32_t recvmsgpkt(uint8_t* buffer, uint32_t length, InetAddrPort* from, SocketMsgPktInfo* info) const;
    uint32_t peekmsgpkt(uint8_t* buffer, uint32_t length, InetAddrPort* from, SocketMsgPktInfo* info) const;

    // True when one of the events (1 readable, 2 writable, 4 error) is ready
    // within ms milliseconds (0xFFFFFFFF: no limit).
    bool wait(uint32_t events, uint32_t ms) const;
    // The same, storing the ready events.
    bool wait(uint32_t* ready, uint32_t events, uint32_t ms) const;
    void shutdown(int how) const;
    void setOptionOfInt(int level, int name, int value) const;

    // getsockname; failure raises ErrorCode::NOT_OPEN in the system-call form.
    InetAddrPort getSockName() const;
    // getsockname / getpeername; an empty handle or a failed call gives an
    // empty InetAddrPort.
    InetAddrPort getSockNameCalmly() const;
    InetAddrPort getPeerNameCalmly() const;

private:
    PlatformSocketHandle requireDescriptor() const;
};

typedef List<SocketHandle> SocketHandleL;

} // namespace orrin

#endif
