// The TCP operations of a unit over a stand-in for the unit processor:
// which operations need, create, use or ignore the unit's TCP writer, the
// close of a session, and the client port moving on after a shutdown.

#include "tcp_test_support.h"
#include "vexal_unit_tcp_operations.h"

#include "orrin_string.h"

#include <gtest/gtest.h>

#include <cstdlib>

using orrin::IpPacketsRebuilder;
using vexal::UnitTcpOperations;
using namespace framestest;
using namespace tcptest;

namespace {

// These are flag bytes as seen in the frames: PSH here is PSH with ACK (0x18), and FIN is FIN with
// ACK (0x11).
const int SYN = 0x02, SYNACK = 0x12, ACK = 0x10, PSH = 0x18, FIN = 0x11;

// Sends a "text" payload from the given side. With stateful true the unit's writer handshakes
// first if it is not connected. With false the data goes out with no handshake.
void sendText(FakeUnit& unit, IpPacketsRebuilder::INITIATOR side, bool stateful, const char* text)
{
    UnitTcpOperations::send(unit, side, stateful, orrin::JsonValue("text"), orrin::JsonValue(text));
}

// The first stateful send writes the handshake and then data and ACK. The second reuses the
// connection, so only one SYN appears, and frame 5 is the server's data.
TEST(UnitTcpOperations, SendTwiceWritesOneHandshakeFirst)
{
    FakeUnit unit(1234);
    sendText(unit, IpPacketsRebuilder::CLIENT, true, "GET / HTTP/1.0\r\n\r\n");
    sendText(unit, IpPacketsRebuilder::SERVER, true, "HTTP/1.0 200 OK\r\n\r\n");
    const std::vector<TcpFrame> seen = unit.frames();
    EXPECT_EQ((std::vector<int>{SYN, SYNACK, ACK, PSH, ACK, PSH, ACK}), flagsOf(seen));
    EXPECT_EQ("GET / HTTP/1.0\r\n\r\n", std::string(seen[3].payload.begin(), seen[3].payload.end()));
    EXPECT_FALSE(seen[5].fromClient);
}

// The stateless send writes just data and ACK. ${WHO} is filled from the unit's variables.
TEST(UnitTcpOperations, PayloadIsExpandedAgainstTheUnitVariables)
{
    FakeUnit unit(1234);
    unit.values.refVariables().put("WHO", "world");
    sendText(unit, IpPacketsRebuilder::CLIENT, false, "hello ${WHO}");
    const std::vector<TcpFrame> seen = unit.frames();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("hello world", std::string(seen[0].payload.begin(), seen[0].payload.end()));
}

// A non-string type raises ILLEGAL_STATE, with its message left unchecked. An unknown type string
// raises MALFORMED_DATA. Neither one writes a frame.
TEST(UnitTcpOperations, PayloadTypeMustBeAString)
{
    FakeUnit unit(1234);
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, nullptr, [&] {
        UnitTcpOperations::send(unit, IpPacketsRebuilder::CLIENT, true, orrin::JsonValue(true), orrin::JsonValue("x"));
    });
    expectRaise(orrin::ErrorCode::MALFORMED_DATA, "Invalid payload type: texts.", [&] {
        UnitTcpOperations::send(unit, IpPacketsRebuilder::CLIENT, true, orrin::JsonValue("texts"),
                                orrin::JsonValue("x"));
    });
    EXPECT_TRUE(unit.sink->frames.empty());
}

// Which operations look at the unit's TCP writer, and which go around it.
TEST(UnitTcpOperations, ShutdownNeedsATcpWriterButNotAHandshake)
{
    struct Case {
        const char* name;
        void (*operations)(FakeUnit&);
        std::vector<int> flags;
    };
    const Case cases[] = {
        {"stateless handshake, then shutdown: no writer, no shutdown",
         [](FakeUnit& u) {
             // A stateless handshake leaves no writer, so the shutdown has nothing to close.
             UnitTcpOperations::handshakeStateless(u);
             UnitTcpOperations::shutdown(u, IpPacketsRebuilder::CLIENT);
         },
         {SYN, SYNACK, ACK}},
        {"stateless data, then shutdown: the writer exists, so the shutdown is written",
         [](FakeUnit& u) {
             // A stateless send creates the writer without a handshake. The shutdown then writes
             // the full FIN exchange.
             sendText(u, IpPacketsRebuilder::CLIENT, false, "x");
             UnitTcpOperations::shutdown(u, IpPacketsRebuilder::CLIENT);
         },
         {PSH, ACK, FIN, ACK, FIN, ACK}},
        {"handshake twice: one; stateless handshake twice: two",
         [](FakeUnit& u) {
             // The second handshake finds the writer connected and writes nothing. Each stateless
             // handshake writes all three frames.
             UnitTcpOperations::handshake(u);
             UnitTcpOperations::handshake(u);
             UnitTcpOperations::handshakeStateless(u);
             UnitTcpOperations::handshakeStateless(u);
         },
         {SYN, SYNACK, ACK, SYN, SYNACK, ACK, SYN, SYNACK, ACK}},
        {"shutdown, then the end of the session: one shutdown exchange",
         [](FakeUnit& u) {
             // After the shutdown, the session end finds nothing open and adds no frames.
             UnitTcpOperations::handshake(u);
             UnitTcpOperations::shutdown(u, IpPacketsRebuilder::CLIENT);
             UnitTcpOperations::newSession(u);
         },
         {SYN, SYNACK, ACK, FIN, ACK, FIN, ACK}},
        {"clear state: the session end writes no shutdown",
         [](FakeUnit& u) {
             // clearState drops what the writer knows, so the session end has nothing to close.
             UnitTcpOperations::handshake(u);
             UnitTcpOperations::clearState(u);
             UnitTcpOperations::newSession(u);
         },
         {SYN, SYNACK, ACK}},
        {"SYN only, SYN and SYN/ACK",
         [](FakeUnit& u) {
             // After a bare SYN, or a SYN with its SYN/ACK, the session end adds no frames.
             UnitTcpOperations::synStateless(u);
             UnitTcpOperations::synSynackStateless(u);
             UnitTcpOperations::newSession(u);
         },
         {SYN, SYN, SYNACK}},
        {"the session end closes an open session from the client",
         [](FakeUnit& u) {
             // A server-side stateful send still handshakes from the client first, and the session
             // end then closes from the client.
             sendText(u, IpPacketsRebuilder::SERVER, true, "banner");
             UnitTcpOperations::newSession(u);
         },
         {SYN, SYNACK, ACK, PSH, ACK, FIN, ACK, FIN, ACK}},
    };
    for (const Case& c : cases) {
        FakeUnit unit(1234);
        c.operations(unit);
        EXPECT_EQ(c.flags, flagsOf(unit.frames())) << c.name;
    }
}

// A shutdown from the server side puts a server FIN at frame 3, after the three handshake frames.
TEST(UnitTcpOperations, ShutdownByPeerStartsFromTheServerAndClearsTheFlags)
{
    for (bool stateless : {false, true}) {
        FakeUnit unit(1234);
        UnitTcpOperations::handshake(unit);
        if (stateless)
            UnitTcpOperations::shutdownStateless(unit, IpPacketsRebuilder::SERVER);
        else
            UnitTcpOperations::shutdown(unit, IpPacketsRebuilder::SERVER);
        const std::vector<TcpFrame> seen = unit.frames();
        ASSERT_EQ(7u, seen.size());
        EXPECT_FALSE(seen[3].fromClient);
        EXPECT_EQ(FIN, seen[3].flags);
        // The stateless form leaves the writer believing it is connected.
        EXPECT_EQ(stateless, unit.writer->isConnected());
    }
}

// After the session end no writer is left, so the next stateful send makes a second writer and
// handshakes again. That gives 3 + 4 + 5 = 12 frames, with the new SYN at index 7.
TEST(UnitTcpOperations, SessionEndDropsTheWriterAndTheNextSessionHandshakesAgain)
{
    FakeUnit unit(1234);
    UnitTcpOperations::handshake(unit);
    UnitTcpOperations::newSession(unit);
    EXPECT_FALSE(unit.findTcpWriter());
    sendText(unit, IpPacketsRebuilder::CLIENT, true, "again");
    EXPECT_EQ(2, unit.writersMade);
    const std::vector<TcpFrame> seen = unit.frames();
    ASSERT_EQ(12u, seen.size());
    EXPECT_EQ(SYN, seen[7].flags);
    EXPECT_EQ(1234, seen[7].sourcePort) << "a written port stays";
    // The new SYN's sequence number is three past the first SYN's, not restarted.
    EXPECT_EQ(seen[0].seq + 3, seen[7].seq) << "sequence numbers carry over the sessions";
}

// Port -1 means no written port; the unit starts at 33333. Frames run in groups: handshake 0-2,
// stateless shutdown 3-6, stateless handshake 7-9, session-end shutdown 10-13, handshake 14-16.
TEST(UnitTcpOperations, UnwrittenClientPortMovesOnAfterEachShutdownAndSession)
{
    FakeUnit unit(-1);
    UnitTcpOperations::handshake(unit);
    UnitTcpOperations::shutdownStateless(unit, IpPacketsRebuilder::CLIENT);
    UnitTcpOperations::handshakeStateless(unit);
    UnitTcpOperations::newSession(unit);
    UnitTcpOperations::handshake(unit);
    const std::vector<TcpFrame> seen = unit.frames();
    // The stateless shutdown leaves the writer connected, so the session end
    // writes a shutdown of its own on the port of the stateless handshake.
    ASSERT_EQ(17u, seen.size());
    const int afterShutdown = seen[7].sourcePort;
    EXPECT_EQ(afterShutdown, seen[10].sourcePort);
    EXPECT_EQ(FIN, seen[10].flags);
    const int afterSession = seen[14].sourcePort;
    EXPECT_EQ(33333, seen[0].sourcePort);
    for (int port : {afterShutdown, afterSession}) {
        EXPECT_GE(port, 10000);
        EXPECT_LE(port, 60000);
    }
    // The last drawn port is held both in the port variable, as text, and in the builder's client
    // endpoint.
    EXPECT_EQ(std::to_string(afterSession), unit.portVariable());
    EXPECT_EQ(afterSession, unit.rebuilder->getClient().getPort());
}

// endUnit writes the FIN exchange and drops the writer, but draws no new port: 33333 stays.
TEST(UnitTcpOperations, TheUnitsEndClosesTheSessionButDrawsNoPortForNone)
{
    FakeUnit unit(-1);
    UnitTcpOperations::handshake(unit);
    UnitTcpOperations::endUnit(unit);
    EXPECT_EQ((std::vector<int>{SYN, SYNACK, ACK, FIN, ACK, FIN, ACK}), flagsOf(unit.frames()));
    EXPECT_FALSE(unit.findTcpWriter());
    EXPECT_EQ("33333", unit.portVariable());
    EXPECT_EQ(33333, unit.rebuilder->getClient().getPort());
    // A unit that wrote no frames still gets its builder, whatever its port.
    for (int32_t port : {-1, 1234}) {
        FakeUnit idle(port);
        UnitTcpOperations::endUnit(idle);
        EXPECT_EQ(1, idle.rebuildersMade) << port;
        EXPECT_TRUE(idle.sink->frames.empty()) << port;
    }
}

// With a written port, the session end builds nothing and leaves the port variable empty. Without
// one, it builds the frame builder and fills the variable, but writes no frames.
TEST(UnitTcpOperations, SessionEndMakesTheBuilderOnlyForAnUnwrittenPort)
{
    FakeUnit written(1234);
    UnitTcpOperations::newSession(written);
    EXPECT_EQ(0, written.rebuildersMade);
    EXPECT_TRUE(written.portVariable().empty());

    FakeUnit unwritten(-1);
    UnitTcpOperations::newSession(unwritten);
    EXPECT_EQ(1, unwritten.rebuildersMade);
    EXPECT_TRUE(unwritten.sink->frames.empty());
    EXPECT_FALSE(unwritten.portVariable().empty());
}

// With no writer present, none of these calls creates one or draws a port.
TEST(UnitTcpOperations, ShutdownAndClearStateNeverCreateAWriter)
{
    FakeUnit unit(-1);
    UnitTcpOperations::shutdown(unit, IpPacketsRebuilder::CLIENT);
    UnitTcpOperations::shutdown(unit, IpPacketsRebuilder::SERVER);
    UnitTcpOperations::clearState(unit);
    EXPECT_EQ(0, unit.writersMade);
    EXPECT_EQ(0, unit.rebuildersMade);
    EXPECT_TRUE(unit.portVariable().empty()) << "nothing was shut down, so the port stays";
}

} // namespace
