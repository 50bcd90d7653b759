#ifndef ORRIN_SOCKET_API_H
#define ORRIN_SOCKET_API_H

#include "orrin_inet_addr_port.h"
#include "orrin_socket_address.h"
#include "orrin_socket_handle.h"
#include "orrin_socket_msg_pkt_info.h"

#include <cstdint>
#include <poll.h>
#include <sys/socket.h>

namespace orrin {

// The system's socket calls on bare descriptors, with one set of argument
// checks and retry rules. Every function that takes a descriptor raises
// ErrorCode::INVALID_ARGUMENT "Invalid socket handle." for -1 unless noted; a null buffer with a
// non-zero length or a missing address raises ErrorCode::ARGUMENT_REQUIRED; lengths above
// 0x7FFFFFFF are passed as 0x7FFFFFFF. System-call failures are raised in
// the system-call form ("%s call failed with %s(%d)").
//
// Interrupted calls never raise: waits resume with the time that is left
// on the monotonic clock, receives retry or report 0 bytes, sends report 0
// bytes. Sends never raise SIGPIPE (MSG_NOSIGNAL). Waits use poll(), so
// descriptors of any number may be waited for. Time-outs are milliseconds,
// INFINITE waiting without limit; events are 1 readable, 2 writable, 4
// exceptional condition.
class SocketApi {
public:
    static constexpr uint32_t INFINITE = 0xFFFFFFFF;
    static constexpr uint32_t READABLE = 1;
    static constexpr uint32_t WRITABLE = 2;
    static constexpr uint32_t EXCEPTIONAL = 4;

    // socket() with close-on-exec; -1 on failure.
    static PlatformSocketHandle openCalmly(int family, int type, int protocol);
    // socket() with close-on-exec; failure raises ErrorCode::SOCKET_OPEN_FAILED ("socket()").
    static PlatformSocketHandle open(int family, int type, int protocol);
    // 1 connected, 0 in progress (EINPROGRESS, EAGAIN), -1 otherwise or for -1.
    static int connectCalmly(PlatformSocketHandle h, const struct sockaddr* addr, uint32_t length);
    // close() unless -1.
    static void close(PlatformSocketHandle h);
    // how 0 and 1 as given, anything else both directions; false for -1 or
    // a failure.
    static bool shutdownCalmly(PlatformSocketHandle h, int how);
    // Failure raises ErrorCode::NOT_OPEN ("shutdown()").
    static void shutdown(PlatformSocketHandle h, int how);
    static bool bindCalmly(PlatformSocketHandle h, const struct sockaddr* addr, uint32_t length);
    // Failure raises ErrorCode::BIND_FAILED ("bind()").
    static void bind(PlatformSocketHandle h, const struct sockaddr* addr, uint32_t length);

    // Waits until one of the entries is ready (poll() semantics: revents
    // filled in) or ms pass; true when something is ready, false on time-out.
    // A signal does not end the wait early. A failure, or a descriptor that
    // is not open (POLLNVAL), raises ErrorCode::WAIT_FAILED ("poll()").
    static bool select(struct pollfd* fds, uint32_t count, uint32_t ms);
    // Readiness of one descriptor for the events; ready (may be null)
    // receives the ready ones as select would report them (an error or
    // hang-up counts as readable and an error as writable). Events 0 return
    // true at once with ready 0.
    static bool waitEx(PlatformSocketHandle h, uint32_t* ready, uint32_t events, uint32_t ms);
    // The ready events of waitEx, 0 when none.
    static uint32_t wait(PlatformSocketHandle h, uint32_t events, uint32_t ms);
    // The first handle of the list (in list order) ready for one of the
    // events, with its ready events in ready (may be null); an empty handle
    // on time-out. An entry without a descriptor context raises ErrorCode::NOT_FOUND
    // "This instance does not hold the handle.".
    static SocketHandle select(const SocketHandleL& handles, uint32_t* ready, uint32_t events, uint32_t ms);
    static SocketHandle select(const SocketHandleL& handles, uint32_t events, uint32_t ms);

    // Length 0 returns 0 at once; EINTR and ECONNRESET are retried; 0 means
    // the peer closed. Failures raise ErrorCode::RECEIVE_FAILED ("recv()").
    static uint32_t recv(PlatformSocketHandle h, uint8_t* buffer, uint32_t length);
    // As recv with MSG_PEEK ("recv( MSG_PEEK )").
    static uint32_t peek(PlatformSocketHandle h, uint8_t* buffer, uint32_t length);
    // -1 for -1, a null buffer with a length or a failure; 0 for length 0;
    // otherwise as peek, the count stored when count is given.
    static int peekCalmly(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, uint32_t* count);
    // Sends with MSG_NOSIGNAL until at least one byte went (EINTR retried)
    // and returns the count, which may be below length. Failures raise
    // ErrorCode::SEND_FAILED ("send()").
    static uint32_t send(PlatformSocketHandle h, const uint8_t* data, uint32_t length);
    // One datagram; *addrLength in: the room at from, out: the sender's
    // length. EINTR and ECONNRESET give 0 bytes and length 0. Failures raise
    // ErrorCode::RECEIVE_FAILED ("recvfrom()").
    static uint32_t recvfrom(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, struct sockaddr* from,
                             uint32_t* addrLength);
    static uint32_t peekfrom(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, struct sockaddr* from,
                             uint32_t* addrLength);
    // The count sent (EINTR and ENETUNREACH count as 0), also stored at
    // sent; -1 for -1, a null address, null data with a length or a failure.
    static int sendtoCalmly(PlatformSocketHandle h, const uint8_t* data, uint32_t length, const struct sockaddr* to,
                            uint32_t toLength, uint32_t* sent);
    // MSG_NOSIGNAL; EINTR and ENETUNREACH return 0; failures raise ErrorCode::SEND_FAILED
    // ("sendto()").
    static uint32_t sendto(PlatformSocketHandle h, const uint8_t* data, uint32_t length, const struct sockaddr* to,
                           uint32_t toLength);

    // One datagram with its sender and, when info is given, its packet
    // information (IP_PKTINFO: interface and ipi_spec_dst; IPV6_PKTINFO:
    // interface and destination). EINTR and ECONNRESET give 0 bytes, address
    // length 0 and info unchanged. A datagram without packet information
    // raises ErrorCode::NOT_FOUND "No pktinfo received." (with a note when the system cut
    // the control data short); failures raise ErrorCode::RECEIVE_FAILED ("recvmsg()"). The
    // owner enables IP_PKTINFO / IPV6_RECVPKTINFO beforehand.
    static uint32_t recvmsgpktx(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, struct sockaddr* from,
                                uint32_t* addrLength, SocketMsgPktInfo* info, bool peek);
    static uint32_t recvmsgpkt(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, struct sockaddr* from,
                               uint32_t* addrLength, SocketMsgPktInfo* info)
    {
        return recvmsgpktx(h, buffer, length, from, addrLength, info, false);
    }
    static uint32_t peekmsgpkt(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, struct sockaddr* from,
                               uint32_t* addrLength, SocketMsgPktInfo* info)
    {
        return recvmsgpktx(h, buffer, length, from, addrLength, info, true);
    }
    // Sends one datagram whose source address and interface the packet
    // information chooses. An address of the wrong length raises ErrorCode::INVALID_ARGUMENT
    // "Invalid IPv4 address length: %u." / "Invalid IPv6 address length:
    // %u.", another family ErrorCode::UNSUPPORTED_METHOD "Unknown protocol family: %u". EINTR and
    // ENETUNREACH return 0; failures raise ErrorCode::SEND_FAILED ("sendto()").
    static uint32_t sendmsgpkt(PlatformSocketHandle h, const uint8_t* data, uint32_t length, const struct sockaddr* to,
                               uint32_t toLength, const SocketMsgPktInfo& info);

    // setsockopt with an int; failure raises ErrorCode::NOT_OPEN "Failed at setsockopt(
    // %d, %d ). errno = %d.".
    static void setoptInt(PlatformSocketHandle h, int level, int name, int value);
    // Clears (true) or sets (false) O_NONBLOCK; failures raise ErrorCode::NOT_OPEN
    // "Failed at fcntl( F_GETFL )" / "Failed at fcntl( F_SETFL )".
    static void ctrlBlocking(PlatformSocketHandle h, bool blocking);
    // As ctrlBlocking; false on any failure or for -1.
    static bool ctrlBlockingCalmly(PlatformSocketHandle h, bool blocking);
    static void setBlocking(PlatformSocketHandle h) { ctrlBlocking(h, true); }
    static void setNonBlocking(PlatformSocketHandle h) { ctrlBlocking(h, false); }

    // Both AF_INET or both AF_INET6 with equal port and address.
    static bool equalsSockAddr(const struct sockaddr* a, const struct sockaddr* b);
    // sockaddr_in (16) or sockaddr_in6 (28) of a 4- or 16-byte address, all
    // other bytes zero; another length raises ErrorCode::INVALID_ARGUMENT "Invalid IP address.
    // (length=%d)".
    static void makeSockAddr(SocketAddress& out, const InetAddrPort& addrPort);
    static SocketAddress makeSockAddr(const InetAddrPort& addrPort);
    // Address and port of an AF_INET or AF_INET6 address; another family
    // raises ErrorCode::UNSUPPORTED_METHOD "Unknown protocol family: %u".
    static InetAddrPort makeAddrPort(const struct sockaddr& addr);

    // A socket of the type bound to 0.0.0.0:port (flags bit 0:
    // SO_REUSEADDR); an empty handle when a step fails.
    static SocketHandle openBoundIpv4Calmly(int type, uint16_t port, uint32_t flags);
    // The same, raising on failure.
    static SocketHandle openBoundIpv4(int type, uint16_t port, uint32_t flags);
    // An IPV6_V6ONLY socket bound to [::]:port; an empty handle when any
    // step fails (a refused socket option too), never a raise.
    static SocketHandle openBoundIpv6Calmly(int type, uint16_t port, uint32_t flags);
    // The IPv6 socket first and the IPv4 one after it, each left out when it
    // cannot be had; without IPv6 the IPv4 socket is opened raising.
    static SocketHandleL openDualStackSockets(int type, uint16_t port, uint32_t flags);
};

} // namespace orrin

#endif
