/*
 * Thin wrappers over POSIX socket calls, which the SocketHandle methods build on. Most operations
 * come in a raising form, which checks its arguments and reports failures through ORRIN_RAISE or
 * ORRIN_RAISE_SYSCALL, and many also have a Calmly form that reports failure by its return value.
 * Lengths pass through systemLength before reaching the kernel. Every wait goes through the
 * poll-based select, and waitEx, wait and the handle-list select turn its results back into
 * READABLE, WRITABLE and EXCEPTIONAL bits. The rest converts between sockaddr and InetAddrPort,
 * carries packet information in control messages, and opens sockets bound to the wildcard address.
 */
#include "orrin_socket_api.h"

#include "orrin_inline_buffer.h"
#include "orrin_platform.h"
#include "orrin_system.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

namespace orrin {

namespace {

// Short local names for the error codes raised below; CODE_SOCKET, which is NOT_OPEN, also covers
// failed shutdown, setsockopt and fcntl calls, not only closed sockets.
constexpr uint32_t CODE_INVALID = ErrorCode::INVALID_ARGUMENT;
constexpr uint32_t CODE_ARGUMENT = ErrorCode::ARGUMENT_REQUIRED;
constexpr uint32_t CODE_SOCKET = ErrorCode::NOT_OPEN;
constexpr uint32_t CODE_OPEN = ErrorCode::SOCKET_OPEN_FAILED;
constexpr uint32_t CODE_RECEIVE = ErrorCode::RECEIVE_FAILED;
constexpr uint32_t CODE_SEND = ErrorCode::SEND_FAILED;
constexpr uint32_t CODE_BIND = ErrorCode::BIND_FAILED;
constexpr uint32_t CODE_WAIT = ErrorCode::WAIT_FAILED;

// setsockopt with an int on an open handle; false when it is refused.
bool setIntOptionCalmly(const SocketHandle& handle, int level, int name, int value)
{
    // Goes through the handle's descriptor, so a closed handle reaches setsockopt as -1 and the
    // call fails, returning false rather than raising.
    return ::setsockopt(handle.getDescriptor(), level, name, &value, sizeof(value)) == 0;
}

size_t systemLength(uint32_t length)
{
    // Caps a request at 0x7FFFFFFF bytes so every byte count the kernel returns fits the uint32_t
    // and int results below; a 0xFFFFFFFF request is passed on as 0x7FFFFFFF and can only come
    // back as a shorter transfer.
    return length > 0x7FFFFFFF ? 0x7FFFFFFF : length;
}

void checkHandle(PlatformSocketHandle h)
{
    // Only -1 counts as an invalid handle here; other negative values go through to the system
    // call.
    if (h == -1)
        ORRIN_RAISE(CODE_INVALID, "Invalid socket handle.");
}

void checkBuffer(const void* buffer, uint32_t length)
{
    // A null buffer is accepted only together with a zero length.
    if (buffer == nullptr && length != 0)
        ORRIN_RAISE(CODE_ARGUMENT, NO_MESSAGE);
}

short pollEvents(uint32_t events)
{
    // Bits outside the three SocketApi events are dropped; with none set, poll still reports
    // errors and hang-ups, since POLLERR and POLLHUP need not be requested.
    short wanted = 0;
    if ((events & SocketApi::READABLE) != 0)
        wanted |= POLLIN;
    if ((events & SocketApi::WRITABLE) != 0)
        wanted |= POLLOUT;
    if ((events & SocketApi::EXCEPTIONAL) != 0)
        wanted |= POLLPRI;
    return wanted;
}

// The requested events that select would have reported for these poll
// results: errors and hang-ups make a descriptor readable, errors also
// writable.
uint32_t readyEvents(uint32_t events, short revents)
{
    // For example, events READABLE | WRITABLE with revents POLLHUP yields READABLE alone, while
    // WRITABLE alone with POLLHUP yields 0.
    uint32_t ready = 0;
    if ((events & SocketApi::READABLE) != 0 && (revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        ready |= SocketApi::READABLE;
    if ((events & SocketApi::WRITABLE) != 0 && (revents & (POLLOUT | POLLERR)) != 0)
        ready |= SocketApi::WRITABLE;
    if ((events & SocketApi::EXCEPTIONAL) != 0 && (revents & POLLPRI) != 0)
        ready |= SocketApi::EXCEPTIONAL;
    return ready;
}

// One datagram receive through recvfrom, shared by recvfrom and peekfrom.
uint32_t receiveFrom(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, struct sockaddr* from,
                     uint32_t* addrLength, int flags)
{
    checkHandle(h);
    checkBuffer(buffer, length);
    if (from == nullptr || addrLength == nullptr)
        ORRIN_RAISE(CODE_ARGUMENT, NO_MESSAGE);
    // On entry room tells the kernel how many bytes of from it may fill; on return it holds the
    // sender address length, which is copied back only on success.
    socklen_t room = *addrLength;
    ssize_t received = ::recvfrom(h, buffer, systemLength(length), flags, from, &room);
    if (received < 0) {
        // An interrupted call or a reset returns 0 with a zero address length, which callers can
        // tell apart from an empty datagram, whose sender address is still filled in.
        if (errno == EINTR || errno == ECONNRESET) {
            *addrLength = 0;
            return 0;
        }
        ORRIN_RAISE_SYSCALL(errno, "recvfrom()", CODE_RECEIVE, NO_MESSAGE);
    }
    *addrLength = room;
    return static_cast<uint32_t>(received);
}

// recv / peek: interruptions and resets are retried (a reset reads as the
// end of the stream on the next call).
uint32_t receiveStream(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, int flags, const char* callName)
{
    checkHandle(h);
    checkBuffer(buffer, length);
    // A zero length returns 0 without a system call, the same value recv gives at end of stream.
    if (length == 0)
        return 0;
    for (;;) {
        ssize_t received = ::recv(h, buffer, systemLength(length), flags);
        if (received >= 0)
            return static_cast<uint32_t>(received);
        // Any other error, EAGAIN on a non-blocking socket included, raises with callName naming
        // the call in the error.
        if (errno != EINTR && errno != ECONNRESET)
            ORRIN_RAISE_SYSCALL(errno, callName, CODE_RECEIVE, NO_MESSAGE);
    }
}

} // namespace

PlatformSocketHandle SocketApi::openCalmly(int family, int type, int protocol)
{
    // SOCK_CLOEXEC is always added so the descriptor is closed across exec in child processes;
    // failure returns -1 with errno set by socket.
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

PlatformSocketHandle SocketApi::open(int family, int type, int protocol)
{
    PlatformSocketHandle h = openCalmly(family, type, protocol);
    if (h == -1)
        ORRIN_RAISE_SYSCALL(errno, "socket()", CODE_OPEN, NO_MESSAGE);
    return h;
}

int SocketApi::connectCalmly(PlatformSocketHandle h, const struct sockaddr* addr, uint32_t length)
{
    // Returns 1 when connected at once, 0 when a non-blocking connect is still under way, and -1
    // on failure; a -1 handle or a null address gives -1 without any system call.
    if (h == -1 || addr == nullptr)
        return -1;
    if (::connect(h, addr, length) == 0)
        return 1;
    return errno == EINPROGRESS || errno == EAGAIN ? 0 : -1;
}

void SocketApi::close(PlatformSocketHandle h)
{
    // Errors from close are not reported, and a -1 handle is skipped.
    if (h != -1)
        ::close(h);
}

bool SocketApi::shutdownCalmly(PlatformSocketHandle h, int how)
{
    if (h == -1)
        return false;
    // Values 0 and 1 are passed through unchanged, and anything else shuts both directions;
    // shutdown below maps the same three cases by name.
    return ::shutdown(h, how == 0 || how == 1 ? how : SHUT_RDWR) == 0;
}

void SocketApi::shutdown(PlatformSocketHandle h, int how)
{
    checkHandle(h);
    int mode = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(h, mode) != 0)
        ORRIN_RAISE_SYSCALL(errno, "shutdown()", CODE_SOCKET, NO_MESSAGE);
}

bool SocketApi::bindCalmly(PlatformSocketHandle h, const struct sockaddr* addr, uint32_t length)
{
    // Argument errors still raise here; only a failure of bind itself comes back as false.
    checkHandle(h);
    if (addr == nullptr)
        ORRIN_RAISE(CODE_ARGUMENT, NO_MESSAGE);
    return ::bind(h, addr, length) == 0;
}

void SocketApi::bind(PlatformSocketHandle h, const struct sockaddr* addr, uint32_t length)
{
    // Nothing runs between the failed bind and this raise, so errno still holds bind's error.
    if (!bindCalmly(h, addr, length))
        ORRIN_RAISE_SYSCALL(errno, "bind()", CODE_BIND, NO_MESSAGE);
}

bool SocketApi::select(struct pollfd* fds, uint32_t count, uint32_t ms)
{
    if (fds == nullptr && count != 0)
        ORRIN_RAISE(CODE_ARGUMENT, NO_MESSAGE);
    // INFINITE means no deadline and a poll timeout of -1, which blocks until some descriptor is
    // ready or an error occurs.
    const bool limited = ms != INFINITE;
    // The deadline is taken from the monotonic clock so that a retry after a signal waits only for
    // the time still left.
    const uint64_t deadline = limited ? Platform::getMonotonicMsec() + ms : 0;
    // poll takes its timeout as an int, so a finite wait above INT_MAX milliseconds is cut to
    // INT_MAX for each poll call.
    int timeout = limited ? static_cast<int>(ms > INT_MAX ? INT_MAX : ms) : -1;
    for (;;) {
        int n = ::poll(fds, count, timeout);
        if (n > 0) {
            for (uint32_t i = 0; i < count; ++i) {
                // One invalid descriptor raises EBADF even when other entries are ready, so a
                // closed handle in the set fails the whole wait.
                if ((fds[i].revents & POLLNVAL) != 0)
                    ORRIN_RAISE_SYSCALL(EBADF, "poll()", CODE_WAIT, NO_MESSAGE);
            }
            // True only says that some entry has revents set; callers read revents to learn which.
            return true;
        }
        // Zero means the timeout ran out with nothing ready.
        if (n == 0)
            return false;
        if (errno != EINTR)
            ORRIN_RAISE_SYSCALL(errno, "poll()", CODE_WAIT, NO_MESSAGE);
        if (limited) {
            // A signal (SIGCHLD of a finished child, for one) must not cut
            // the wait short: go on with what is left of it.
            uint64_t now = Platform::getMonotonicMsec();
            // For example, with ms 1000 and a signal after 300 ms, the next poll waits 700 ms;
            // past the deadline it polls with 0 and returns at once.
            uint64_t left = now >= deadline ? 0 : deadline - now;
            timeout = static_cast<int>(left > INT_MAX ? INT_MAX : left);
        }
    }
}

bool SocketApi::waitEx(PlatformSocketHandle h, uint32_t* ready, uint32_t events, uint32_t ms)
{
    uint32_t local = 0;
    // ready may be null, in which case the result goes to a local and is dropped.
    if (ready == nullptr)
        ready = &local;
    *ready = 0;
    // With no requested events this returns true with *ready 0, before the handle is even checked.
    if (events == 0)
        return true;
    checkHandle(h);
    struct pollfd entry = {h, pollEvents(events), 0};
    if (!select(&entry, 1, ms))
        return false;
    *ready = readyEvents(events, entry.revents);
    // Can be false although poll returned, when only unrequested conditions occurred, e.g. a
    // hang-up while waiting only for WRITABLE.
    return *ready != 0;
}

uint32_t SocketApi::wait(PlatformSocketHandle h, uint32_t events, uint32_t ms)
{
    uint32_t ready = 0;
    // Returns the ready bits, or 0 on timeout; events 0 also gives 0, though waitEx reports true
    // for it.
    return waitEx(h, &ready, events, ms) ? ready : 0;
}

SocketHandle SocketApi::select(const SocketHandleL& handles, uint32_t* ready, uint32_t events, uint32_t ms)
{
    uint32_t local = 0;
    if (ready == nullptr)
        ready = &local;
    *ready = 0;
    // Every handle is polled for the same mask.
    const short wanted = pollEvents(events);
    InlineBuffer<struct pollfd, 16> fds;
    // One pollfd per handle in list order, so index i in the scan below refers to the i-th handle.
    fds.reserve(static_cast<uint32_t>(handles.size()));
    for (const SocketHandle& handle : handles)
        fds.append(pollfd{handle.getHandle(), wanted, 0});
    // An empty list polls no descriptors, so the call only sleeps until the timeout.
    if (!select(fds.data(), fds.size(), ms))
        return SocketHandle();
    uint32_t i = 0;
    // The first handle in list order with a requested ready bit wins; other ready handles are not
    // reported by this call.
    for (const SocketHandle& handle : handles) {
        uint32_t bits = readyEvents(events, fds[i++].revents);
        if (bits != 0) {
            *ready = bits;
            return handle;
        }
    }
    // Reached when poll saw only conditions outside the request, so a default SocketHandle comes
    // back just as on timeout.
    return SocketHandle();
}

SocketHandle SocketApi::select(const SocketHandleL& handles, uint32_t events, uint32_t ms)
{
    return select(handles, nullptr, events, ms);
}

uint32_t SocketApi::recv(PlatformSocketHandle h, uint8_t* buffer, uint32_t length)
{
    return receiveStream(h, buffer, length, 0, "recv()");
}

uint32_t SocketApi::peek(PlatformSocketHandle h, uint8_t* buffer, uint32_t length)
{
    // MSG_PEEK leaves the data queued, so the next recv returns the same bytes.
    return receiveStream(h, buffer, length, MSG_PEEK, "recv( MSG_PEEK )");
}

int SocketApi::peekCalmly(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, uint32_t* count)
{
    // Reports every failure as -1 without raising; bad arguments fail before any system call.
    if (h == -1 || (buffer == nullptr && length != 0))
        return -1;
    // A zero length returns 0 and leaves *count untouched.
    if (length == 0)
        return 0;
    for (;;) {
        ssize_t received = ::recv(h, buffer, systemLength(length), MSG_PEEK);
        if (received >= 0) {
            if (count != nullptr)
                *count = static_cast<uint32_t>(received);
            return static_cast<int>(received);
        }
        // EINTR and ECONNRESET retry as in receiveStream; on success the byte count goes both to
        // the return value and, when given, to *count.
        if (errno != EINTR && errno != ECONNRESET)
            return -1;
    }
}

uint32_t SocketApi::send(PlatformSocketHandle h, const uint8_t* data, uint32_t length)
{
    checkHandle(h);
    checkBuffer(data, length);
    if (length == 0)
        return 0;
    for (;;) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE
        // in the process.
        ssize_t sent = ::send(h, data, systemLength(length), MSG_NOSIGNAL);
        // Returns after the first call that moves any bytes, so a partial send leaves the rest to
        // the caller.
        if (sent > 0)
            return static_cast<uint32_t>(sent);
        // Zero bytes accepted for a non-empty request is treated as a failure rather than retried.
        if (sent == 0)
            ORRIN_RAISE(CODE_SEND, "send() accepted no data.");
        // Only EINTR retries; EAGAIN on a non-blocking socket raises.
        if (errno != EINTR)
            ORRIN_RAISE_SYSCALL(errno, "send()", CODE_SEND, NO_MESSAGE);
    }
}

uint32_t SocketApi::recvfrom(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, struct sockaddr* from,
                             uint32_t* addrLength)
{
    return receiveFrom(h, buffer, length, from, addrLength, 0);
}

uint32_t SocketApi::peekfrom(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, struct sockaddr* from,
                             uint32_t* addrLength)
{
    return receiveFrom(h, buffer, length, from, addrLength, MSG_PEEK);
}

int SocketApi::sendtoCalmly(PlatformSocketHandle h, const uint8_t* data, uint32_t length, const struct sockaddr* to,
                            uint32_t toLength, uint32_t* sent)
{
    // Every failure here is -1 with no raise, and a null destination is one of them.
    if (h == -1 || to == nullptr || (data == nullptr && length != 0))
        return -1;
    ssize_t n = ::sendto(h, data, systemLength(length), MSG_NOSIGNAL, to, toLength);
    if (n < 0) {
        // An interrupted send or an unreachable network counts as zero bytes sent: the call
        // returns 0 and stores 0 in *sent rather than failing.
        if (errno != EINTR && errno != ENETUNREACH)
            return -1;
        n = 0;
    }
    if (sent != nullptr)
        *sent = static_cast<uint32_t>(n);
    // n is at most 0x7FFFFFFF because of systemLength, so the int result keeps its value.
    return static_cast<int>(n);
}

uint32_t SocketApi::sendto(PlatformSocketHandle h, const uint8_t* data, uint32_t length, const struct sockaddr* to,
                           uint32_t toLength)
{
    checkHandle(h);
    checkBuffer(data, length);
    if (to == nullptr)
        ORRIN_RAISE(CODE_ARGUMENT, NO_MESSAGE);
    ssize_t n = ::sendto(h, data, systemLength(length), MSG_NOSIGNAL, to, toLength);
    if (n >= 0)
        return static_cast<uint32_t>(n);
    // As in sendtoCalmly, these two errors return 0 so a dropped datagram does not raise; all
    // other errors do.
    if (errno == EINTR || errno == ENETUNREACH)
        return 0;
    ORRIN_RAISE_SYSCALL(errno, "sendto()", CODE_SEND, NO_MESSAGE);
}

uint32_t SocketApi::recvmsgpktx(PlatformSocketHandle h, uint8_t* buffer, uint32_t length, struct sockaddr* from,
                                uint32_t* addrLength, SocketMsgPktInfo* info, bool peek)
{
    checkHandle(h);
    if (from == nullptr || addrLength == nullptr)
        ORRIN_RAISE(CODE_ARGUMENT, NO_MESSAGE);
    checkBuffer(buffer, length);

    // Room for both kinds of packet information at this platform's control
    // message layout, and for a few more messages the owner may have asked
    // for, so that the one we need is not cut off.
    constexpr size_t needed = CMSG_SPACE(sizeof(struct in6_pktinfo)) + CMSG_SPACE(sizeof(struct in_pktinfo));
    // The cmsghdr member aligns the byte buffer for the CMSG macros, and the buffer never has
    // fewer than 256 bytes.
    union {
        struct cmsghdr align;
        uint8_t bytes[needed > 256 ? needed : 256];
    } control;
    std::memset(&control, 0, sizeof(control));

    struct iovec vector = {buffer, systemLength(length)};
    struct msghdr message;
    std::memset(&message, 0, sizeof(message));
    message.msg_name = from;
    // msg_namelen goes in as the room in from and comes back as the sender address length.
    message.msg_namelen = *addrLength;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control.bytes;
    // The whole buffer is offered; the kernel lowers msg_controllen to what it filled, which
    // bounds the CMSG walk below.
    message.msg_controllen = sizeof(control.bytes);

    ssize_t received = ::recvmsg(h, &message, peek ? MSG_PEEK : 0);
    if (received < 0) {
        if (errno == EINTR || errno == ECONNRESET) {
            // Nothing arrived, so the control data was never filled in.
            *addrLength = 0;
            return 0;
        }
        ORRIN_RAISE_SYSCALL(errno, "recvmsg()", CODE_RECEIVE, NO_MESSAGE);
    }
    *addrLength = message.msg_namelen;
    // With no info wanted the control data is ignored, so a missing pktinfo raises nothing.
    if (info == nullptr)
        return static_cast<uint32_t>(received);

    // The first IPv6 or IPv4 packet-information message wins; cmsg_len is checked against the
    // struct size before copying, and memcpy avoids reading a possibly unaligned struct in place.
    for (struct cmsghdr* cm = CMSG_FIRSTHDR(&message); cm != nullptr; cm = CMSG_NXTHDR(&message, cm)) {
        if (cm->cmsg_level == IPPROTO_IPV6 && cm->cmsg_type == IPV6_PKTINFO &&
            cm->cmsg_len >= CMSG_LEN(sizeof(struct in6_pktinfo))) {
            struct in6_pktinfo packet;
            std::memcpy(&packet, CMSG_DATA(cm), sizeof(packet));
            info->setInterfaceIndex(packet.ipi6_ifindex);
            // ipi6_addr is the datagram's destination address, stored as 16 bytes together with
            // the arrival interface index.
            info->setAddress(Bytes(reinterpret_cast<const uint8_t*>(&packet.ipi6_addr), 16));
            return static_cast<uint32_t>(received);
        }
        if (cm->cmsg_level == IPPROTO_IP && cm->cmsg_type == IP_PKTINFO &&
            cm->cmsg_len >= CMSG_LEN(sizeof(struct in_pktinfo))) {
            struct in_pktinfo packet;
            std::memcpy(&packet, CMSG_DATA(cm), sizeof(packet));
            info->setInterfaceIndex(static_cast<uint32_t>(packet.ipi_ifindex));
            // For IPv4 the local address ipi_spec_dst is kept, as 4 bytes, rather than the header
            // destination ipi_addr.
            info->setAddress(Bytes(reinterpret_cast<const uint8_t*>(&packet.ipi_spec_dst), 4));
            return static_cast<uint32_t>(received);
        }
    }
    // The datagram has already been taken from the socket when either raise below happens, unless
    // peek was set.
    if ((message.msg_flags & MSG_CTRUNC) != 0)
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "No pktinfo received (control data truncated).");
    ORRIN_RAISE(ErrorCode::NOT_FOUND, "No pktinfo received.");
}

uint32_t SocketApi::sendmsgpkt(PlatformSocketHandle h, const uint8_t* data, uint32_t length,
                               const struct sockaddr* to, uint32_t toLength, const SocketMsgPktInfo& info)
{
    checkHandle(h);
    if (to == nullptr)
        ORRIN_RAISE(CODE_ARGUMENT, NO_MESSAGE);
    checkBuffer(data, length);

    // Sized by this platform's control message layout: a fixed 32-bit
    // layout would cut IPv6 packet information short on 64-bit systems and
    // the kernel would refuse the send.
    union {
        struct cmsghdr align;
        // Space for one IPv6 message, which also holds the smaller in_pktinfo.
        uint8_t bytes[CMSG_SPACE(sizeof(struct in6_pktinfo))];
    } control;
    std::memset(&control, 0, sizeof(control));

    struct iovec vector = {const_cast<uint8_t*>(data), systemLength(length)};
    struct msghdr message;
    std::memset(&message, 0, sizeof(message));
    message.msg_name = const_cast<struct sockaddr*>(to);
    message.msg_namelen = toLength;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control.bytes;

    // The header sits at the start of the buffer, where CMSG_FIRSTHDR would put it.
    struct cmsghdr* cm = &control.align;
    const Bytes& address = info.getAddress();
    // The destination's family picks the kind of packet information, and info's address must have
    // that family's length: 4 bytes for IPv4, 16 for IPv6.
    if (to->sa_family == AF_INET) {
        if (address.length() != 4)
            ORRIN_RAISEF(CODE_INVALID, "Invalid IPv4 address length: %u.", address.length());
        struct in_pktinfo packet;
        std::memset(&packet, 0, sizeof(packet));
        packet.ipi_ifindex = static_cast<int>(info.getInterfaceIndex());
        // ipi_spec_dst carries the source address to send from; ipi_addr stays zero.
        std::memcpy(&packet.ipi_spec_dst, address.data(), 4);
        cm->cmsg_level = IPPROTO_IP;
        cm->cmsg_type = IP_PKTINFO;
        cm->cmsg_len = CMSG_LEN(sizeof(packet));
        std::memcpy(CMSG_DATA(cm), &packet, sizeof(packet));
        // msg_controllen covers exactly the one message written.
        message.msg_controllen = CMSG_SPACE(sizeof(packet));
    } else if (to->sa_family == AF_INET6) {
        if (address.length() != 16)
            ORRIN_RAISEF(CODE_INVALID, "Invalid IPv6 address length: %u.", address.length());
        struct in6_pktinfo packet;
        std::memset(&packet, 0, sizeof(packet));
        std::memcpy(&packet.ipi6_addr, address.data(), 16);
        packet.ipi6_ifindex = info.getInterfaceIndex();
        cm->cmsg_level = IPPROTO_IPV6;
        cm->cmsg_type = IPV6_PKTINFO;
        cm->cmsg_len = CMSG_LEN(sizeof(packet));
        std::memcpy(CMSG_DATA(cm), &packet, sizeof(packet));
        message.msg_controllen = CMSG_SPACE(sizeof(packet));
    } else {
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED_METHOD, "Unknown protocol family: %u", static_cast<uint32_t>(to->sa_family));
    }

    ssize_t n = ::sendmsg(h, &message, MSG_NOSIGNAL);
    if (n >= 0)
        return static_cast<uint32_t>(n);
    // As in sendto, an interruption or an unreachable network returns 0 and other errors raise.
    if (errno == EINTR || errno == ENETUNREACH)
        return 0;
    ORRIN_RAISE_SYSCALL(errno, "sendto()", CODE_SEND, NO_MESSAGE);
}

void SocketApi::setoptInt(PlatformSocketHandle h, int level, int name, int value)
{
    checkHandle(h);
    // The error carries level, name and errno in its message rather than going through
    // ORRIN_RAISE_SYSCALL.
    if (::setsockopt(h, level, name, &value, sizeof(value)) != 0)
        ORRIN_RAISEF(CODE_SOCKET, "Failed at setsockopt( %d, %d ). errno = %d.", level, name, errno);
}

void SocketApi::ctrlBlocking(PlatformSocketHandle h, bool blocking)
{
    checkHandle(h);
    // Flags are read, changed in O_NONBLOCK only, and written back, so other status flags survive.
    int flags = ::fcntl(h, F_GETFL);
    if (flags == -1)
        ORRIN_RAISE(CODE_SOCKET, "Failed at fcntl( F_GETFL )");
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    if (::fcntl(h, F_SETFL, flags) == -1)
        ORRIN_RAISE(CODE_SOCKET, "Failed at fcntl( F_SETFL )");
}

bool SocketApi::ctrlBlockingCalmly(PlatformSocketHandle h, bool blocking)
{
    // Same steps as ctrlBlocking, returning false wherever that method raises.
    if (h == -1)
        return false;
    int flags = ::fcntl(h, F_GETFL);
    if (flags == -1)
        return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(h, F_SETFL, flags) != -1;
}

bool SocketApi::equalsSockAddr(const struct sockaddr* a, const struct sockaddr* b)
{
    // Compares only family, port and address; IPv6 flow info and scope id are ignored, and any
    // other family is unequal even for identical bytes.
    if (a == nullptr || b == nullptr || a->sa_family != b->sa_family)
        return false;
    if (a->sa_family == AF_INET) {
        const sockaddr_in* x = reinterpret_cast<const sockaddr_in*>(a);
        const sockaddr_in* y = reinterpret_cast<const sockaddr_in*>(b);
        return x->sin_port == y->sin_port && x->sin_addr.s_addr == y->sin_addr.s_addr;
    }
    if (a->sa_family == AF_INET6) {
        const sockaddr_in6* x = reinterpret_cast<const sockaddr_in6*>(a);
        const sockaddr_in6* y = reinterpret_cast<const sockaddr_in6*>(b);
        return x->sin6_port == y->sin6_port && std::memcmp(&x->sin6_addr, &y->sin6_addr, 16) == 0;
    }
    return false;
}

void SocketApi::makeSockAddr(SocketAddress& out, const InetAddrPort& addrPort)
{
    const Bytes& addr = addrPort.getAddr();
    // The address length decides the family, 4 bytes for IPv4 and 16 for IPv6; zeroing storage
    // first leaves sin_zero, flow info and scope id at 0.
    std::memset(out.storage, 0, sizeof(out.storage));
    if (addr.length() == 4) {
        sockaddr_in* in = reinterpret_cast<sockaddr_in*>(out.storage);
        in->sin_family = AF_INET;
        // htons puts the host-order port into network byte order.
        in->sin_port = htons(addrPort.getPort());
        std::memcpy(&in->sin_addr, addr.data(), 4);
        out.length = sizeof(sockaddr_in);
        return;
    }
    if (addr.length() == 16) {
        sockaddr_in6* in6 = reinterpret_cast<sockaddr_in6*>(out.storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(addrPort.getPort());
        std::memcpy(&in6->sin6_addr, addr.data(), 16);
        out.length = sizeof(sockaddr_in6);
        return;
    }
    // length is cleared before raising so a caller that catches the error holds an empty address.
    out.length = 0;
    ORRIN_RAISEF(CODE_INVALID, "Invalid IP address. (length=%d)", static_cast<int>(addr.length()));
}

SocketAddress SocketApi::makeSockAddr(const InetAddrPort& addrPort)
{
    SocketAddress out;
    makeSockAddr(out, addrPort);
    return out;
}

InetAddrPort SocketApi::makeAddrPort(const struct sockaddr& addr)
{
    // The reverse of makeSockAddr: ntohs brings the port back to host order, and families other
    // than IPv4 and IPv6, such as AF_UNIX, raise.
    if (addr.sa_family == AF_INET) {
        const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(&addr);
        return InetAddrPort(Bytes(reinterpret_cast<const uint8_t*>(&in->sin_addr), 4), ntohs(in->sin_port));
    }
    if (addr.sa_family == AF_INET6) {
        const sockaddr_in6* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
        return InetAddrPort(Bytes(reinterpret_cast<const uint8_t*>(&in6->sin6_addr), 16), ntohs(in6->sin6_port));
    }
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED_METHOD, "Unknown protocol family: %u", static_cast<uint32_t>(addr.sa_family));
}

SocketHandle SocketApi::openBoundIpv4Calmly(int type, uint16_t port, uint32_t flags)
{
    SocketHandle handle;
    // Bit 0 of flags asks for SO_REUSEADDR; setOptionOfInt raises when that option is refused,
    // even in this calmly variant.
    if (!handle.openCalmly(AF_INET, type, 0))
        return SocketHandle();
    if ((flags & 1) != 0)
        handle.setOptionOfInt(SOL_SOCKET, SO_REUSEADDR, 1);
    // The zeroed address binds to every local IPv4 interface, and port 0 lets the system pick one.
    sockaddr_in any;
    std::memset(&any, 0, sizeof(any));
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    // A refused bind closes the new socket and returns an empty handle, so no half-set-up socket
    // comes back.
    if (!handle.bindCalmly(reinterpret_cast<const sockaddr*>(&any), sizeof(any))) {
        handle.close();
        return SocketHandle();
    }
    return handle;
}

SocketHandle SocketApi::openBoundIpv4(int type, uint16_t port, uint32_t flags)
{
    SocketHandle handle;
    // Same steps as openBoundIpv4Calmly, but open and bind raise instead of returning an empty
    // handle.
    handle.open(AF_INET, type, 0);
    if ((flags & 1) != 0)
        handle.setOptionOfInt(SOL_SOCKET, SO_REUSEADDR, 1);
    sockaddr_in any;
    std::memset(&any, 0, sizeof(any));
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    handle.bind(reinterpret_cast<const sockaddr*>(&any), sizeof(any));
    return handle;
}

SocketHandle SocketApi::openBoundIpv6Calmly(int type, uint16_t port, uint32_t flags)
{
    SocketHandle handle;
    if (!handle.openCalmly(AF_INET6, type, 0))
        return SocketHandle();
    sockaddr_in6 any;
    std::memset(&any, 0, sizeof(any));
    any.sin6_family = AF_INET6;
    any.sin6_port = htons(port);
    // Without IPV6_V6ONLY the socket would take the IPv4 port as well, so a
    // refused option fails the whole step like a refused bind.
    const bool bound = setIntOptionCalmly(handle, IPPROTO_IPV6, IPV6_V6ONLY, 1) &&
                       ((flags & 1) == 0 || setIntOptionCalmly(handle, SOL_SOCKET, SO_REUSEADDR, 1)) &&
                       handle.bindCalmly(reinterpret_cast<const sockaddr*>(&any), sizeof(any));
    if (!bound) {
        handle.close();
        return SocketHandle();
    }
    return handle;
}

SocketHandleL SocketApi::openDualStackSockets(int type, uint16_t port, uint32_t flags)
{
    SocketHandleL sockets;
    // IPv6 is tried first; when it opens, the IPv4 socket is optional and its failure leaves a
    // list of one. With port 0 each socket picks its own port, so the two may differ.
    SocketHandle v6 = openBoundIpv6Calmly(type, port, flags);
    if (v6.isOpen()) {
        sockets.push_back(v6);
        SocketHandle v4 = openBoundIpv4Calmly(type, port, flags);
        if (v4.isOpen())
            sockets.push_back(v4);
        return sockets;
    }
    // Without IPv6 the IPv4 socket must open and bind or this raises, so a returned list is never
    // empty.
    sockets.push_back(openBoundIpv4(type, port, flags));
    return sockets;
}

} // namespace orrin
