/*
 * Tests InfoWrappingTwoWaySession over a connected TCP pair. A host name set on the wrapper
 * replaces the numeric peer address in the info it reports, and traffic passes through to the
 * wrapped connection. Use after a full close, or construction with a null session, throws an orrin
 * exception whose code codeOf extracts.
 */
#include "net_test_util.h"

#include "orrin_exception.h"
#include "orrin_inet_name_port.h"
#include "orrin_info_wrapping_two_way_session.h"
#include "orrin_tcp_connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using orrin::InfoWrappingTwoWaySession;
using orrin::TcpConnection;
using orrin::TwoWaySession;
using orrin::TwoWaySessionPtr;

// Runs f and returns the code of any orrin::exception it throws, copying the exception's text when
// message is given; 0 means nothing was thrown.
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

// Copies by length, so the result does not depend on a terminating zero.
std::string text(const orrin::String& s)
{
    return std::string(s.c_str(), s.length());
}

TEST(InfoWrappingTwoWaySessionTest, HostNameReplacesTheNumericPeer)
{
    nettest::TcpPair pair;
    InfoWrappingTwoWaySession s(orrin::smart_ptr<TcpConnection>::create(pair.client));
    orrin::String host;
    // Before setHostName, the peer host is the numeric loopback address of the connected socket.
    ASSERT_TRUE(s.pryInfo(TwoWaySession::INFO_PEER_HOST, &host));
    EXPECT_EQ(text(host), "127.0.0.1");

    s.setHostName("syslog.example");
    ASSERT_TRUE(s.pryInfo(TwoWaySession::INFO_PEER_HOST, &host));
    EXPECT_EQ(text(host), "syslog.example");
    orrin::InetNamePort namePort;
    ASSERT_TRUE(s.pryInfo(TwoWaySession::INFO_PEER_NAME_PORT, &namePort));
    uint16_t port = 0;
    ASSERT_TRUE(s.pryInfo(TwoWaySession::INFO_PEER_PORT, &port));
    // The name-port pairs the set host name with the same port that pryInfo reports on its own.
    EXPECT_EQ(text(namePort.getName()), "syslog.example");
    EXPECT_EQ(namePort.getPort(), port);
    // A null output pointer is refused with ARGUMENT_REQUIRED.
    EXPECT_EQ(codeOf([&] { s.pryInfo(TwoWaySession::INFO_PEER_HOST, nullptr); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
}

TEST(InfoWrappingTwoWaySessionTest, ForwardsTrafficAndRefusesAfterClose)
{
    nettest::TcpPair pair;
    InfoWrappingTwoWaySession s(orrin::smart_ptr<TcpConnection>::create(pair.client));
    EXPECT_EQ(s.write(reinterpret_cast<const uint8_t*>("abc"), 3), 3u);
    char buf[4];
    ASSERT_EQ(recv(pair.peer, buf, sizeof(buf), 0), 3);
    // After close(false) the peer reads end of stream. After close(true), wait, pryInfo and read
    // all throw ILLEGAL_STATE.
    s.close(false);
    EXPECT_EQ(recv(pair.peer, buf, sizeof(buf), 0), 0);
    s.close(true);
    uint32_t events = 1;
    std::string message;
    EXPECT_EQ(codeOf([&] { s.wait(&events, 0); }, &message), orrin::ErrorCode::ILLEGAL_STATE);
    EXPECT_EQ(message, "Session has already been closed.");
    orrin::String host;
    EXPECT_EQ(codeOf([&] { s.pryInfo(TwoWaySession::INFO_PEER_HOST, &host); }), orrin::ErrorCode::ILLEGAL_STATE);
    EXPECT_EQ(codeOf([&] { s.read(reinterpret_cast<uint8_t*>(buf), 1); }), orrin::ErrorCode::ILLEGAL_STATE);
}

TEST(InfoWrappingTwoWaySessionTest, NullSessionIsRefused)
{
    // Constructing the wrapper with an empty session pointer throws at once.
    EXPECT_EQ(codeOf([] { InfoWrappingTwoWaySession s{TwoWaySessionPtr()}; }), orrin::ErrorCode::ARGUMENT_REQUIRED);
}

} // namespace
