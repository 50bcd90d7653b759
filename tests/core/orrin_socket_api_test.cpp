/*
 * Tests SocketApi's static calls and SocketHandle over loopback UDP sockets and Unix-domain socket
 * pairs: packet information going out and back, readiness waits including descriptors above 1023
 * and signal interruptions, picking the first ready handle from a list, datagram senders, sockaddr
 * conversion, argument and option errors, close-on-exec, bound sockets and a non-blocking connect.
 * StreamPair and boundLoopback build the sockets and close them afterwards. One test runs in a
 * child process under a seccomp filter that makes setsockopt fail, to check that the calm IPv6
 * open returns an empty handle instead of raising. expectRaise checks an exception's code and
 * message.
 */
#include "orrin_socket_api.h"

#include "orrin_exception.h"
#include "orrin_inet_address.h"
#include "orrin_signal_storm.h"
#include "expect_raise.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using orrin::InetAddrPort;
using orrin::SocketApi;
using orrin::SocketHandle;
using orrin::SocketMsgPktInfo;

orrin::cstring text(const char* s)
{
    // The length comes from strlen, so the terminating zero is not part of the cstring.
    return orrin::cstring(s, static_cast<uint32_t>(std::strlen(s)));
}

using test_support::expectRaise;

// A connected pair of stream sockets that closes what is left of it.
struct StreamPair {
    // An entry of -1 marks a descriptor already closed, which the destructor then skips.
    int fd[2];
    StreamPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
    ~StreamPair()
    {
        for (int f : fd) {
            if (f >= 0)
                close(f);
        }
    }
    void closeOne(int i)
    {
        close(fd[i]);
        // Marking the slot -1 keeps the destructor from closing the same number a second time,
        // possibly after the system has reused it.
        fd[i] = -1;
    }
};

// A UDP socket bound to a loopback address with packet information on.
SocketHandle boundLoopback(int family)
{
    SocketHandle handle;
    // IPv4 and IPv6 use different options to turn on packet information on receipt.
    handle.open(family, SOCK_DGRAM, 0);
    if (family == AF_INET)
        handle.setOptionOfInt(IPPROTO_IP, IP_PKTINFO, 1);
    else
        handle.setOptionOfInt(IPPROTO_IPV6, IPV6_RECVPKTINFO, 1);
    // Port 0 lets the system choose a free port; getSockName later reports the one bound.
    InetAddrPort local(text(family == AF_INET ? "127.0.0.1:0" : "::1:0"));
    orrin::SocketAddress address = SocketApi::makeSockAddr(local);
    handle.bind(address.get(), address.length);
    return handle;
}

// Packet information goes out with the datagram and comes back with it,
// over loopback for both families. The control messages are sized for this
// platform: IPv6 information in a fixed 32-bit layout would be cut short
// here and the send refused.
TEST(SocketApiTest, PacketInformationRoundTripsOverLoopback)
{
    // if_nametoindex gives 0 when no interface has that name; the index check further down is then
    // skipped.
    const uint32_t loopbackIndex = if_nametoindex("lo");
    for (int family : {AF_INET, AF_INET6}) {
        const char* localText = family == AF_INET ? "127.0.0.1" : "::1";
        SocketHandle receiver = boundLoopback(family);
        SocketHandle sender = boundLoopback(family);
        SocketMsgPktInfo out;
        // The information sent asks for the datagram to leave through loopback with the loopback
        // address as its source.
        out.setInterfaceIndex(loopbackIndex);
        out.setAddress(orrin::InetAddress::parseNumericName(text(localText)));
        const uint8_t payload[] = "pktinfo";
        EXPECT_EQ(sender.sendmsgpkt(payload, sizeof(payload), receiver.getSockName(), out), sizeof(payload));

        uint8_t buffer[64];
        InetAddrPort from;
        SocketMsgPktInfo in;
        // peekmsgpkt leaves the datagram queued, so recvmsgpkt reads the same one and both must
        // report its full length.
        EXPECT_EQ(receiver.peekmsgpkt(buffer, sizeof(buffer), &from, &in), sizeof(payload));
        EXPECT_EQ(receiver.recvmsgpkt(buffer, sizeof(buffer), &from, &in), sizeof(payload));
        EXPECT_EQ(std::memcmp(buffer, payload, sizeof(payload)), 0);
        // The sender's address comes back as the address the sending socket is bound to, port
        // included.
        EXPECT_EQ(from.compare(sender.getSockName()), 0) << from.toString().c_str();
        // The address in the received information must be the loopback address both sockets are
        // bound to.
        EXPECT_STREQ(orrin::InetAddress::makeNumericName(in.getAddress()).c_str(), localText);
        if (loopbackIndex != 0) {
            EXPECT_EQ(in.getInterfaceIndex(), loopbackIndex);
        }

        // Without packet information switched on, none comes back.
        SocketHandle plain;
        plain.open(family, SOCK_DGRAM, 0);
        // Bound to the same loopback address but without packet information switched on, so
        // recvmsgpkt raises NOT_FOUND.
        orrin::SocketAddress any = SocketApi::makeSockAddr(InetAddrPort(out.getAddress(), 0));
        plain.bind(any.get(), any.length);
        sender.sendto(payload, sizeof(payload), plain.getSockName());
        expectRaise(orrin::ErrorCode::NOT_FOUND, "No pktinfo received.",
                    [&] { plain.recvmsgpkt(buffer, sizeof(buffer), &from, &in); });
    }
}

TEST(SocketApiTest, PacketInformationAddressMustFitTheFamily)
{
    SocketHandle sender = boundLoopback(AF_INET);
    SocketMsgPktInfo info;
    info.setAddress(orrin::InetAddress::parseNumericName(text("::1")));
    const uint8_t byte = 0;
    // The address must match the socket's family: a 16-byte IPv6 address on an IPv4 socket is
    // refused with INVALID_ARGUMENT before anything is sent.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid IPv4 address length: 16.",
                [&] { sender.sendmsgpkt(&byte, 1, InetAddrPort(text("127.0.0.1:9")), info); });
    SocketHandle sender6 = boundLoopback(AF_INET6);
    info.setAddress(orrin::InetAddress::parseNumericName(text("127.0.0.1")));
    // The reverse case: a 4-byte IPv4 address on an IPv6 socket.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid IPv6 address length: 4.",
                [&] { sender6.sendmsgpkt(&byte, 1, InetAddrPort(text("::1:9")), info); });
}

TEST(SocketApiTest, WaitReportsReadinessAsSelectWould)
{
    StreamPair pair;
    uint32_t ready = 99;
    // With no events asked for, waitEx returns true at once with an empty ready mask.
    EXPECT_TRUE(SocketApi::waitEx(pair.fd[0], &ready, 0, 0));
    EXPECT_EQ(ready, 0u);
    // Nothing to read yet and a zero time-out, so waitEx returns false.
    EXPECT_FALSE(SocketApi::waitEx(pair.fd[0], &ready, SocketApi::READABLE, 0));
    EXPECT_EQ(SocketApi::wait(pair.fd[0], SocketApi::WRITABLE, 0), SocketApi::WRITABLE);
    ASSERT_EQ(write(pair.fd[1], "x", 1), 1);
    // After the write the socket is both readable and writable, and waitEx reports both bits.
    EXPECT_TRUE(SocketApi::waitEx(pair.fd[0], &ready, SocketApi::READABLE | SocketApi::WRITABLE, 0));
    EXPECT_EQ(ready, SocketApi::READABLE | SocketApi::WRITABLE);
    // INFINITE returns at once here because data is already waiting.
    EXPECT_EQ(SocketApi::wait(pair.fd[0], SocketApi::READABLE, SocketApi::INFINITE), SocketApi::READABLE);

    // A closed peer makes the socket readable (and recv then reads the end).
    StreamPair closing;
    closing.closeOne(1);
    EXPECT_EQ(SocketApi::wait(closing.fd[0], SocketApi::READABLE, 0), SocketApi::READABLE);
    uint8_t buffer[4];
    // At end of stream recv returns 0 rather than raising.
    EXPECT_EQ(SocketApi::recv(closing.fd[0], buffer, sizeof(buffer)), 0u);
    // A zero-length read with a null buffer returns 0; a null buffer with a nonzero length raises,
    // as ArgumentAndOptionFailures shows.
    EXPECT_EQ(SocketApi::recv(closing.fd[0], nullptr, 0), 0u);
}

// Descriptors of 1024 and above are waited for like any other: no fixed
// descriptor set is written past its end.
TEST(SocketApiTest, WaitHandlesDescriptorsAbove1023)
{
    REQUIRE_DESCRIPTORS(1600);
    StreamPair pair;
    // F_DUPFD_CLOEXEC gives the lowest free descriptor at or above 1500, so the socket has a
    // number above 1023.
    const int high = fcntl(pair.fd[0], F_DUPFD_CLOEXEC, 1500);
    ASSERT_GE(high, 1024);
    ASSERT_EQ(write(pair.fd[1], "x", 1), 1);
    EXPECT_EQ(SocketApi::wait(high, SocketApi::READABLE, 1000), SocketApi::READABLE);
    close(high);
}

TEST(SocketApiTest, SignalsDoNotCutAWaitShort)
{
    StreamPair pair;
    // The storm signals this thread five times and then writes; wait must keep waiting through
    // each interruption and return only when the byte is there.
    orrin_test::SignalStorm storm;
    storm.start(5, [&] { EXPECT_EQ(write(pair.fd[1], "x", 1), 1); });
    EXPECT_EQ(SocketApi::wait(pair.fd[0], SocketApi::READABLE, SocketApi::INFINITE), SocketApi::READABLE);
    // At least one signal reached the handler, so the wait really was interrupted.
    EXPECT_GT(orrin_test::signalsCaught().load(), 0);

    // With a time-out as well: the data still arrives in time.
    StreamPair timed;
    orrin_test::SignalStorm second;
    second.start(5, [&] { EXPECT_EQ(write(timed.fd[1], "y", 1), 1); });
    // The storm finishes after about 120 ms of pauses, six of 20 ms, so a READABLE result shows
    // the wait kept running after its interruptions.
    EXPECT_EQ(SocketApi::wait(timed.fd[0], SocketApi::READABLE, 60000), SocketApi::READABLE);
}

TEST(SocketApiTest, ListSelectReturnsTheFirstReadyHandle)
{
    SocketHandle a = boundLoopback(AF_INET);
    SocketHandle b = boundLoopback(AF_INET);
    SocketHandle c = boundLoopback(AF_INET);
    orrin::SocketHandleL list{a, b, c};
    uint32_t ready = 7;
    // Nothing is readable: select returns a handle that is not open and sets ready to 0.
    EXPECT_FALSE(SocketApi::select(list, &ready, SocketApi::READABLE, 0).isOpen());
    EXPECT_EQ(ready, 0u);
    const uint8_t byte = 1;
    // c receives its datagram before b does.
    a.sendto(&byte, 1, c.getSockName());
    a.sendto(&byte, 1, b.getSockName());
    // Both waits make sure b and c are readable before select runs, so the result does not depend
    // on timing.
    ASSERT_EQ(SocketApi::wait(b.getDescriptor(), SocketApi::READABLE, 5000), SocketApi::READABLE);
    ASSERT_EQ(SocketApi::wait(c.getDescriptor(), SocketApi::READABLE, 5000), SocketApi::READABLE);
    SocketHandle first = SocketApi::select(list, &ready, SocketApi::READABLE, SocketApi::INFINITE);
    // b is returned although c's data came first: list order decides, not arrival order.
    EXPECT_EQ(first.getDescriptor(), b.getDescriptor());
    EXPECT_EQ(ready, SocketApi::READABLE);
    // Every UDP socket is writable, so the first in the list, a, is returned; this overload takes
    // no ready pointer.
    EXPECT_EQ(SocketApi::select(list, SocketApi::WRITABLE, 0).getDescriptor(), a.getDescriptor());

    // A longer list than fits the inner buffer.
    orrin::SocketHandleL many;
    for (int i = 0; i < 20; ++i)
        many.push_back(boundLoopback(AF_INET));
    // Only the last of the twenty handles becomes readable, so select must look past the first
    // buffer's worth of handles.
    a.sendto(&byte, 1, many.back().getSockName());
    SocketHandle last = SocketApi::select(many, &ready, SocketApi::READABLE, SocketApi::INFINITE);
    EXPECT_EQ(last.getDescriptor(), many.back().getDescriptor());

    // A handle that was never opened makes select raise NOT_FOUND, even with a zero time-out.
    list.push_back(SocketHandle());
    expectRaise(orrin::ErrorCode::NOT_FOUND, "This instance does not hold the handle.",
                [&] { SocketApi::select(list, SocketApi::READABLE, 0); });
}

TEST(SocketApiTest, DatagramsCarryTheirSender)
{
    SocketHandle receiver = boundLoopback(AF_INET6);
    SocketHandle sender = boundLoopback(AF_INET6);
    const uint8_t payload[] = {1, 2, 3};
    EXPECT_EQ(sender.sendto(payload, 3, receiver.getSockName()), 3u);
    uint8_t buffer[8];
    InetAddrPort from;
    // peekfrom leaves the datagram for recvfrom, and both report three bytes.
    EXPECT_EQ(receiver.peekfrom(buffer, sizeof(buffer), &from), 3u);
    EXPECT_EQ(receiver.recvfrom(buffer, sizeof(buffer), &from), 3u);
    EXPECT_EQ(from.compare(sender.getSockName()), 0);
    uint32_t sent = 0;
    // The calm form returns the byte count and also stores it in sent.
    EXPECT_EQ(sender.sendtoCalmly(payload, 3, receiver.getSockName(), &sent), 3);
    EXPECT_EQ(sent, 3u);
    // A null buffer gives -1 instead of raising.
    EXPECT_EQ(sender.sendtoCalmly(nullptr, 3, receiver.getSockName(), &sent), -1);
    // A datagram too long for UDP is refused: a failure, not a raise.
    static uint8_t huge[70000];
    // 70000 bytes is more than a UDP datagram can carry, since its length field has 16 bits.
    EXPECT_EQ(sender.sendtoCalmly(huge, sizeof(huge), receiver.getSockName(), &sent), -1);
    expectRaise(orrin::ErrorCode::SEND_FAILED, "sendto() call failed with Message too long(90)",
                [&] { sender.sendto(huge, sizeof(huge), receiver.getSockName()); });
}

TEST(SocketApiTest, SocketAddressesConvertBothWays)
{
    for (const char* t : {"192.0.2.7:5353", "2001:db8::7:443"}) {
        InetAddrPort original(text(t));
        orrin::SocketAddress address = SocketApi::makeSockAddr(original);
        // 16 and 28 are the sizes of sockaddr_in and sockaddr_in6, chosen by the address length, 4
        // or 16.
        EXPECT_EQ(address.length, original.getAddr().length() == 4 ? 16u : 28u);
        // Converting back with makeAddrPort must give the original address and port.
        EXPECT_EQ(SocketApi::makeAddrPort(*address.get()).compare(original), 0) << t;
        EXPECT_TRUE(SocketApi::equalsSockAddr(address.get(), address.get()));
    }
    orrin::SocketAddress v4 = SocketApi::makeSockAddr(InetAddrPort(text("1.2.3.4:1")));
    orrin::SocketAddress other = SocketApi::makeSockAddr(InetAddrPort(text("1.2.3.4:2")));
    // Same address with a different port: not equal.
    EXPECT_FALSE(SocketApi::equalsSockAddr(v4.get(), other.get()));
    const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(v4.storage);
    // makeSockAddr leaves the padding of an IPv4 address zeroed.
    EXPECT_EQ(std::memcmp(in->sin_zero, "\0\0\0\0\0\0\0\0", 8), 0);

    // A default InetAddrPort has an empty address, which makeSockAddr refuses.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid IP address. (length=0)",
                [] { SocketApi::makeSockAddr(InetAddrPort()); });
    sockaddr unix = {};
    unix.sa_family = AF_UNIX;
    // A family other than IPv4 or IPv6 raises UNSUPPORTED_METHOD, with the family's number in the
    // message.
    expectRaise(orrin::ErrorCode::UNSUPPORTED_METHOD, "Unknown protocol family: 1",
                [&] { SocketApi::makeAddrPort(unix); });
    // An unsupported family never compares equal, not even with itself.
    EXPECT_FALSE(SocketApi::equalsSockAddr(&unix, &unix));
}

TEST(SocketApiTest, ArgumentAndOptionFailures)
{
    uint8_t byte = 0;
    // A negative descriptor raises INVALID_ARGUMENT for both recv and send.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid socket handle.", [&] { SocketApi::recv(-1, &byte, 1); });
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid socket handle.", [&] { SocketApi::send(-1, &byte, 1); });
    StreamPair pair;
    // A null buffer with a nonzero length raises ARGUMENT_REQUIRED with an empty message.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, "", [&] { SocketApi::recv(pair.fd[0], nullptr, 1); });
    // The calm forms report a bad descriptor as -1 or false instead of raising.
    EXPECT_EQ(SocketApi::peekCalmly(-1, &byte, 1, nullptr), -1);
    EXPECT_EQ(SocketApi::connectCalmly(-1, nullptr, 0), -1);
    EXPECT_FALSE(SocketApi::shutdownCalmly(-1, 2));
    // The system answers the unknown option 12345 with ENOPROTOOPT; the message gives the level as
    // its number and that errno.
    expectRaise(orrin::ErrorCode::NOT_OPEN,
                ("Failed at setsockopt( 1, 12345 ). errno = " + std::to_string(ENOPROTOOPT) + ".").c_str(),
                [&] { SocketApi::setoptInt(pair.fd[0], SOL_SOCKET, 12345, 1); });
    // setNonBlocking and setBlocking switch O_NONBLOCK on and off, as fcntl shows.
    SocketApi::setNonBlocking(pair.fd[0]);
    EXPECT_NE(fcntl(pair.fd[0], F_GETFL) & O_NONBLOCK, 0);
    SocketApi::setBlocking(pair.fd[0]);
    EXPECT_EQ(fcntl(pair.fd[0], F_GETFL) & O_NONBLOCK, 0);
    EXPECT_FALSE(SocketApi::ctrlBlockingCalmly(-1, true));
    ASSERT_EQ(write(pair.fd[1], "ab", 2), 2);
    uint32_t count = 0;
    // peekCalmly and peek read without consuming, so recv afterwards still gets 'a', the first of
    // the two bytes.
    EXPECT_EQ(SocketApi::peekCalmly(pair.fd[0], &byte, 1, &count), 1);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(SocketApi::peek(pair.fd[0], &byte, 1), 1u);
    EXPECT_EQ(SocketApi::recv(pair.fd[0], &byte, 1), 1u);
    EXPECT_EQ(byte, 'a');
}

TEST(SocketApiTest, SocketsAreCloseOnExecAndAnyAddressSocketsBind)
{
    // Sockets opened by SocketApi carry FD_CLOEXEC and are not inherited across exec.
    int fd = SocketApi::open(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    SocketApi::close(fd);

    // One or two sockets may come back; when two, the first is IPv6 with IPV6_V6ONLY set and the
    // second is IPv4, so each family has its own socket.
    orrin::SocketHandleL sockets = SocketApi::openDualStackSockets(SOCK_DGRAM, 0, 1);
    ASSERT_FALSE(sockets.empty());
    for (const SocketHandle& s : sockets)
        EXPECT_NE(fcntl(s.getDescriptor(), F_GETFD) & FD_CLOEXEC, 0);
    if (sockets.size() == 2) {
        EXPECT_EQ(sockets.front().getSockName().getAddr().length(), 16u);
        EXPECT_EQ(sockets.back().getSockName().getAddr().length(), 4u);
        int v6only = 0;
        socklen_t length = sizeof(v6only);
        getsockopt(sockets.front().getDescriptor(), IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &length);
        EXPECT_EQ(v6only, 1);
    }
    // The port of a bound socket is taken for a second one without reuse.
    SocketHandle first = SocketApi::openBoundIpv4(SOCK_STREAM, 0, 0);
    // Port 0 let the system choose; binding that same port again must fail.
    const uint16_t port = first.getSockName().getPort();
    // The calm form returns a handle that is not open; the raising form below gives BIND_FAILED.
    EXPECT_FALSE(SocketApi::openBoundIpv4Calmly(SOCK_STREAM, port, 0).isOpen());
    try {
        SocketApi::openBoundIpv4(SOCK_STREAM, port, 0);
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::BIND_FAILED);
    }
}

// From here on every setsockopt of this process fails with EPERM.
bool refuseSocketOptions()
{
    // Loads the system call number; on setsockopt the next instruction returns EPERM, otherwise
    // the jump skips it and the call is allowed.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_setsockopt, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    // Installing a filter without privileges needs no_new_privs first, and a filter cannot be
    // removed, so this runs only in a child process.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Exit status 0: both forms came back empty without raising.
void openIpv6WithOptionsRefused()
{
    // Exit codes: 3 if the filter could not be installed, 2 if a socket opened anyway, 1 if a call
    // raised, 0 on success.
    if (!refuseSocketOptions())
        std::_Exit(3);
    try {
        const bool opened = SocketApi::openBoundIpv6Calmly(SOCK_DGRAM, 0, 0).isOpen() ||
                            SocketApi::openBoundIpv6Calmly(SOCK_STREAM, 0, 1).isOpen();
        std::_Exit(opened ? 2 : 0);
    } catch (...) {
        std::_Exit(1);
    }
}

TEST(SocketApiTest, CalmIpv6OpenGivesAnEmptyHandleWhenAnOptionIsRefused)
{
    // Skipped where IPv6 sockets cannot be opened at all, so an empty handle in the child can only
    // come from the refused option.
    if (!SocketApi::openBoundIpv6Calmly(SOCK_DGRAM, 0, 1).isOpen())
        GTEST_SKIP() << "no IPv6 here";
    // The threadsafe style starts the child by running the test binary afresh instead of forking
    // this multithreaded process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(openIpv6WithOptionsRefused(), ::testing::ExitedWithCode(0), "");
}

TEST(SocketApiTest, NonBlockingConnectOverLoopback)
{
    SocketHandle listener;
    listener.open(AF_INET, SOCK_STREAM, 0);
    orrin::SocketAddress local = SocketApi::makeSockAddr(InetAddrPort(text("127.0.0.1:0")));
    listener.bind(local.get(), local.length);
    ASSERT_EQ(listen(listener.getDescriptor(), 4), 0);
    orrin::SocketAddress target = SocketApi::makeSockAddr(listener.getSockName());

    SocketHandle client;
    client.open(AF_INET, SOCK_STREAM, 0);
    SocketApi::setNonBlocking(client.getDescriptor());
    // A negative result is a failure; 0 means the connection is still in progress, so the test
    // waits for writability, which marks completion.
    int state = SocketApi::connectCalmly(client.getDescriptor(), target.get(), target.length);
    ASSERT_GE(state, 0);
    if (state == 0) {
        EXPECT_TRUE(client.wait(SocketApi::WRITABLE, 5000));
    }
    // Once connected, the peer name is the listener's bound address.
    EXPECT_EQ(client.getPeerNameCalmly().compare(listener.getSockName()), 0);
    // Back to blocking so send writes all five bytes in one call.
    SocketApi::setBlocking(client.getDescriptor());
    const uint8_t hello[] = "hello";
    EXPECT_EQ(client.send(hello, 5), 5u);
    // The connection sat in the listen backlog, so it is accepted after the send and its data is
    // already buffered.
    int accepted = accept4(listener.getDescriptor(), nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    uint8_t buffer[8];
    EXPECT_EQ(SocketApi::recv(accepted, buffer, sizeof(buffer)), 5u);
    close(accepted);
}

} // namespace
