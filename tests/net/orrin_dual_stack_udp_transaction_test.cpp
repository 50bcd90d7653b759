/*
 * Tests DualStackUdpTransaction, which holds at most one IPv4 and one IPv6 UDP socket and picks
 * the socket for a write by destination address length. Tests also cover TimeoutControlledUdpPump,
 * which wraps such a transaction. codeOf turns a thrown orrin::exception into its code and
 * message, at parses "address:port" text, and boundIpv4 opens a bound IPv4 datagram socket.
 * Together they exercise a loopback exchange, time-outs clearing the outputs, refusal of unusable
 * destinations and socket lists, and the pump's read time-out.
 */
#include "net_test_util.h"

#include "orrin_dual_stack_udp_transaction.h"
#include "orrin_exception.h"
#include "orrin_socket_api.h"
#include "orrin_timeout_controlled_udp_pump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using orrin::Bytes;
using orrin::DualStackUdpTransaction;
using orrin::InetAddrPort;
using orrin::SocketHandle;
using orrin::SocketHandleL;
using orrin::SocketMsgPktInfo;

// Returns the code of an orrin::exception thrown by f, or 0 when f returns normally. The message
// is stored only when a pointer is given, and other exception types propagate.
int codeOf(const std::function<void()>& f, std::string* message = nullptr)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        if (message != nullptr)
            *message = e.what();
        return e.getCode();
    }
    return 0;
}

InetAddrPort at(const std::string& text)
{
    return InetAddrPort(orrin::cstring(text.data(), static_cast<uint32_t>(text.size())));
}

SocketHandle boundIpv4()
{
    return orrin::SocketApi::openBoundIpv4(SOCK_DGRAM, 0, 0);
}

// Two transactions talking to each other over loopback.
TEST(DualStackUdpTransactionTest, SendsAndReceivesWithSenderAndPacketInfo)
{
    DualStackUdpTransaction a;
    DualStackUdpTransaction b;
    ASSERT_TRUE(b.hasIpv4Socket());
    // b's port is read back from its own socket so that a can address it over loopback.
    uint16_t port = b.getIpv4Socket().getSockName().getPort();
    InetAddrPort to = at("127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(a.write(reinterpret_cast<const uint8_t*>("hello"), 5, to), 5u);
    uint8_t buf[16];
    InetAddrPort from;
    SocketMsgPktInfo info;
    // Peeking leaves the datagram queued, so the read below returns the same 5 bytes. The packet
    // info address is 4 bytes long for an IPv4 arrival.
    EXPECT_EQ(b.waitAndPeekMsg(buf, sizeof(buf), 2000, &from, &info), 5u);
    EXPECT_EQ(info.getAddress().length(), 4u);
    EXPECT_EQ(b.read(buf, sizeof(buf), &from), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "hello");
    // The sender port equals a's IPv4 socket port, which shows that a wrote through its IPv4
    // socket for a 4-byte destination.
    EXPECT_EQ(from.getPort(), a.getIpv4Socket().getSockName().getPort());

    // Time-out: nothing pending clears the sender and the packet info.
    from = to;
    // from was preset to a real address so that the reset on a zero-timeout, nothing-pending read
    // is visible.
    EXPECT_EQ(b.waitAndRead(buf, sizeof(buf), 0, &from), 0u);
    EXPECT_TRUE(from.getAddr().isEmpty());
    EXPECT_EQ(from.getPort(), 0);
    EXPECT_EQ(b.waitAndReadMsg(buf, sizeof(buf), 0, &from, &info), 0u);
    EXPECT_EQ(info.getInterfaceIndex(), 0u);
    EXPECT_TRUE(info.getAddress().isEmpty());

    // events carries the asked-for mask in and the ready events out: asked for 3, a reports 2.
    uint32_t events = 3;
    EXPECT_TRUE(a.wait(&events, 0));
    EXPECT_EQ(events, 2u);
    // Every socket the transaction holds has close-on-exec set.
    for (const SocketHandle& s : a.getSockets())
        EXPECT_NE(fcntl(s.getDescriptor(), F_GETFD) & FD_CLOEXEC, 0);
}

// The socket is chosen by address length alone: a 16-byte IPv4-mapped
// address needs the IPv6 socket even though it names an IPv4 host.
TEST(DualStackUdpTransactionTest, MappedAddressNeedsTheIpv6Socket)
{
    SocketHandleL only4;
    only4.push_back(boundIpv4());
    DualStackUdpTransaction t(only4);
    InetAddrPort mapped = at("::ffff:127.0.0.1:9");
    ASSERT_EQ(mapped.getAddr().length(), 16u);
    std::string message;
    // Both write and waitAndWrite refuse rather than sending a 16-byte address through the IPv4
    // socket.
    EXPECT_EQ(codeOf([&] { t.write(reinterpret_cast<const uint8_t*>("m"), 1, mapped); }, &message), orrin::ErrorCode::UNSUPPORTED_METHOD);
    EXPECT_EQ(message, "IPv6 stack is unavailable.");
    EXPECT_EQ(codeOf([&] { t.waitAndWrite(reinterpret_cast<const uint8_t*>("m"), 1, 0, mapped); }, &message),
              orrin::ErrorCode::UNSUPPORTED_METHOD);
}

TEST(DualStackUdpTransactionTest, MissingFamilyAndBadSocketListsAreRefused)
{
    SocketHandleL only4;
    only4.push_back(boundIpv4());
    DualStackUdpTransaction t(only4);
    EXPECT_FALSE(t.hasIpv6Socket());
    std::string message;
    InetAddrPort v6 = at("::1:9");
    EXPECT_EQ(codeOf([&] { t.write(reinterpret_cast<const uint8_t*>("x"), 1, v6); }, &message), orrin::ErrorCode::UNSUPPORTED_METHOD);
    EXPECT_EQ(message, "IPv6 stack is unavailable.");
    // Asking for an absent IPv6 socket throws NOT_FOUND instead of returning an empty handle.
    EXPECT_EQ(codeOf([&] { t.getIpv6Socket(); }), orrin::ErrorCode::NOT_FOUND);
    // An empty address has length 0, which is neither 4 nor 16, hence the "iplen = 0" message.
    InetAddrPort odd(Bytes(), 9);
    EXPECT_EQ(codeOf([&] { t.write(reinterpret_cast<const uint8_t*>("x"), 1, odd); }, &message), orrin::ErrorCode::UNSUPPORTED_METHOD);
    EXPECT_EQ(message, "Unsupported IP stack: iplen = 0.");
    EXPECT_EQ(codeOf([&] { t.write(nullptr, 1, at("127.0.0.1:9")); }), orrin::ErrorCode::ARGUMENT_REQUIRED);

    SocketHandleL two4;
    two4.push_back(boundIpv4());
    two4.push_back(boundIpv4());
    // Two sockets of one family give ILLEGAL_STATE, while three sockets and an empty list give
    // ARGUMENT_REQUIRED.
    EXPECT_EQ(codeOf([&] { t.setSockets(two4); }, &message), orrin::ErrorCode::ILLEGAL_STATE);
    EXPECT_EQ(message, "2 IPv4 sockets are specified.");
    SocketHandleL three = two4;
    three.push_back(boundIpv4());
    EXPECT_EQ(codeOf([&] { t.setSockets(three); }, &message), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(message, "Too many sockets are specified.");
    EXPECT_EQ(codeOf([&] { t.setSockets(SocketHandleL()); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
}

TEST(TimeoutControlledUdpPumpTest, PlainReadRaisesWhenNothingArrives)
{
    // A pump without an inner pump is refused at construction.
    EXPECT_EQ(codeOf([] { orrin::TimeoutControlledUdpPump p(orrin::UdpPumpPtr(), 10); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    auto inner = orrin::smart_ptr<DualStackUdpTransaction>::create();
    // With timeout 0, a plain read throws IO_TIMEOUT when nothing is pending, whereas waitAndRead
    // with an explicit 0 just returns 0.
    orrin::TimeoutControlledUdpPump pump(orrin::UdpPumpPtr(inner), 0);
    uint8_t buf[4];
    InetAddrPort from;
    std::string message;
    EXPECT_EQ(codeOf([&] { pump.read(buf, sizeof(buf), &from); }, &message), orrin::ErrorCode::IO_TIMEOUT);
    EXPECT_EQ(message, "I/O timeout occured.");
    EXPECT_EQ(pump.waitAndRead(buf, sizeof(buf), 0, &from), 0u);
    uint16_t port = inner->getIpv4Socket().getSockName().getPort();
    EXPECT_EQ(pump.write(reinterpret_cast<const uint8_t*>("ab"), 2, at("127.0.0.1:" + std::to_string(port))), 2u);
    // Polls until the datagram is readable, so the pump's zero-timeout read finds it instead of
    // timing out.
    pollfd p{inner->getIpv4Socket().getDescriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_EQ(pump.read(buf, sizeof(buf), &from), 2u);
}

} // namespace
