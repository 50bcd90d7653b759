/*
 * Exercises SocketHandle, a copyable handle whose copies share one socket descriptor, over a real
 * loopback TCP pair built by the Connection fixture. The tests check several things. Closing one
 * copy ends the stream for the peer, while the descriptor itself stays open until the last copy
 * goes. Local and peer names, send, recv, peek and wait behave as expected on a connected socket.
 * An unopened handle raises NOT_OPEN, while the "Calmly" forms report -1 or an empty address.
 * Reopening a handle leaves copies of its old context untouched.
 */
#include "orrin_socket_handle.h"

#include "orrin_exception.h"
#include "orrin_inet_address.h"
#include "orrin_socket_api.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <unistd.h>

namespace {

using orrin::InetAddrPort;
using orrin::SocketApi;
using orrin::SocketHandle;

using test_support::expectRaise;

bool isOpenDescriptor(int fd)
{
    // Only EBADF proves the descriptor is closed. Any other fcntl result counts as open, and errno
    // is read only when fcntl returned -1.
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// A TCP connection over loopback: the client handle and the accepted
// descriptor.
struct Connection {
    // Kept open for the fixture's lifetime so tests can compare the client's peer name with the
    // listener's bound address.
    SocketHandle listener;
    SocketHandle client;
    // A raw descriptor from accept4 that stays -1 if the accept fails, so the destructor can tell
    // whether there is anything to close.
    int server = -1;

    Connection()
    {
        listener.open(AF_INET, SOCK_STREAM, 0);
        // Port 0 lets the kernel choose a free port, so the connect target is read back with
        // getSockName rather than taken from this address.
        orrin::SocketAddress local = SocketApi::makeSockAddr(InetAddrPort(orrin::cstring("127.0.0.1:0", 11)));
        listener.bind(local.get(), local.length);
        EXPECT_EQ(listen(listener.getDescriptor(), 1), 0);
        orrin::SocketAddress target = SocketApi::makeSockAddr(listener.getSockName());
        client.open(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(SocketApi::connectCalmly(client.getDescriptor(), target.get(), target.length), 1);
        // The client's connect is already queued on the listener, so accept4 returns it without a
        // separate wait. No peer address is asked for, and SOCK_CLOEXEC keeps the descriptor from
        // being inherited across exec.
        server = accept4(listener.getDescriptor(), nullptr, nullptr, SOCK_CLOEXEC);
        EXPECT_GE(server, 0);
    }
    ~Connection()
    {
        if (server >= 0)
            close(server);
    }
};

TEST(SocketHandleTest, CloseShutsDownForAllCopiesAndTheLastCopyCloses)
{
    Connection connection;
    // The copy shares the client's descriptor, as the next check confirms.
    SocketHandle copy = connection.client;
    const int fd = copy.getDescriptor();
    EXPECT_EQ(connection.client.getDescriptor(), fd);
    // Closing one copy sets that copy to -1 and shuts the stream down for every copy, but the
    // descriptor is not released yet.
    connection.client.close();
    EXPECT_EQ(connection.client.getDescriptor(), -1);
    EXPECT_FALSE(connection.client.isOpen());
    // The peer sees the end of the stream at once...
    uint8_t buffer[4];
    EXPECT_EQ(SocketApi::recv(connection.server, buffer, sizeof(buffer)), 0u);
    // ...but the descriptor stays with the other copy until it goes.
    EXPECT_EQ(copy.getDescriptor(), fd);
    EXPECT_TRUE(isOpenDescriptor(fd));
    // Replacing the last copy with an empty handle drops the final reference, and only then is the
    // descriptor closed.
    copy = SocketHandle();
    EXPECT_FALSE(isOpenDescriptor(fd));
}

TEST(SocketHandleTest, NamesOfAConnection)
{
    Connection connection;
    InetAddrPort local = connection.client.getSockName();
    EXPECT_EQ(local.compare(connection.client.getSockNameCalmly()), 0);
    EXPECT_EQ(connection.client.getPeerNameCalmly().compare(connection.listener.getSockName()), 0);
    EXPECT_STREQ(orrin::InetAddress::makeNumericName(local.getAddr()).c_str(), "127.0.0.1");
    // A listening socket has no peer, so the Calmly form returns an empty address instead of
    // raising.
    EXPECT_TRUE(connection.listener.getPeerNameCalmly().getAddr().isEmpty());

    const uint8_t data[] = "ping";
    EXPECT_EQ(connection.client.send(data, 4), 4u);
    uint8_t buffer[8];
    // A temporary copy waits on the same descriptor, and a timeout of 0 polls without blocking.
    EXPECT_TRUE(SocketHandle(connection.client).wait(SocketApi::WRITABLE, 0));
    EXPECT_EQ(SocketApi::recv(connection.server, buffer, sizeof(buffer)), 4u);
    EXPECT_EQ(write(connection.server, "pong", 4), 4);
    uint32_t ready = 0;
    // This overload also reports which events fired through ready, and here that is READABLE
    // alone.
    EXPECT_TRUE(connection.client.wait(&ready, SocketApi::READABLE, 5000));
    EXPECT_EQ(ready, SocketApi::READABLE);
    // peek leaves the four bytes queued, so the following recv returns the same four.
    EXPECT_EQ(connection.client.peek(buffer, sizeof(buffer)), 4u);
    EXPECT_EQ(connection.client.recv(buffer, sizeof(buffer)), 4u);
    // 1 is SHUT_WR: it ends only the client's sending side, so the server's recv sees end of
    // stream.
    connection.client.shutdown(1);
    EXPECT_EQ(SocketApi::recv(connection.server, buffer, sizeof(buffer)), 0u);
}

TEST(SocketHandleTest, EmptyAndDoubleOpenedHandles)
{
    SocketHandle empty;
    EXPECT_EQ(empty.getDescriptor(), -1);
    uint8_t byte = 0;
    expectRaise(orrin::ErrorCode::NOT_OPEN, "Socket not opened.", [&] { empty.recv(&byte, 1); });
    expectRaise(orrin::ErrorCode::NOT_OPEN, "Socket not opened.", [&] { empty.send(&byte, 1); });
    expectRaise(orrin::ErrorCode::NOT_OPEN, "Socket not opened.", [&] { empty.wait(1, 0); });
    expectRaise(orrin::ErrorCode::NOT_OPEN, "Socket not opened.", [&] { empty.getSockName(); });
    // getHandle on an empty handle raises NOT_FOUND, not NOT_OPEN.
    expectRaise(orrin::ErrorCode::NOT_FOUND, "This instance does not hold the handle.", [&] { empty.getHandle(); });
    EXPECT_EQ(empty.sendtoCalmly(&byte, 1, InetAddrPort(orrin::cstring("127.0.0.1:9", 11)), nullptr), -1);
    EXPECT_TRUE(empty.getSockNameCalmly().getAddr().isEmpty());
    // Closing a handle that was never opened must not raise.
    empty.close();

    SocketHandle handle;
    EXPECT_TRUE(handle.openCalmly(AF_INET, SOCK_DGRAM, 0));
    // Sockets opened through the handle get close-on-exec set.
    EXPECT_NE(fcntl(handle.getDescriptor(), F_GETFD) & FD_CLOEXEC, 0);
    // Opening an already open handle raises even through the Calmly form; only a failing socket
    // call, as with family 12345 below, returns false.
    expectRaise(orrin::ErrorCode::NOT_OPEN, "Socket already opened.",
                [&] { handle.openCalmly(AF_INET, SOCK_DGRAM, 0); });
    expectRaise(orrin::ErrorCode::NOT_OPEN, "Socket already opened.", [&] { handle.open(AF_INET, SOCK_DGRAM, 0); });
    EXPECT_FALSE(SocketHandle().openCalmly(12345, SOCK_DGRAM, 0));

    // Reopening a handle whose context others share leaves theirs alone.
    SocketHandle shared = handle;
    const int first = handle.getDescriptor();
    handle.close();
    // The close gave handle a fresh context, so reopening it leaves shared with the first
    // descriptor.
    EXPECT_TRUE(handle.openCalmly(AF_INET6, SOCK_DGRAM, 0));
    EXPECT_EQ(shared.getDescriptor(), first);
    EXPECT_NE(handle.getDescriptor(), -1);
}

TEST(SocketHandleTest, ReceivingReportsAnEmptySenderWhenThereIsNone)
{
    Connection connection;
    EXPECT_EQ(write(connection.server, "abc", 3), 3);
    uint8_t buffer[8];
    // Preset to a non-empty address so the test shows that recvfrom overwrites it with the empty
    // address and port 0.
    InetAddrPort from(orrin::cstring("1.2.3.4:5", 9));
    // A connected stream socket names no sender.
    EXPECT_EQ(connection.client.recvfrom(buffer, sizeof(buffer), &from), 3u);
    EXPECT_TRUE(from.getAddr().isEmpty());
    EXPECT_EQ(from.getPort(), 0);
}

} // namespace
