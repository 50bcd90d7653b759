// The TCP session state over the frame builder: handshakes written once,
// payload streams cut into chunks and segments, shutdowns only of connected
// sessions, and flags that change only after their frames were written.

#include "tcp_test_support.h"
#include "vexal_tcp_writer.h"

#include "orrin_openssl_system.h"

#include <gtest/gtest.h>

using orrin::IpPacketsRebuilder;
using vexal::TcpWriter;
using namespace framestest;
using namespace tcptest;

namespace {

// Values of the TCP flags byte as the decoded frames report it: SYNACK is SYN with ACK, and PSH
// and FIN here include the ACK bit (0x18 and 0x11), as the writer sends them.
const int SYN = 0x02, SYNACK = 0x12, ACK = 0x10, PSH = 0x18, FIN = 0x11;

class TcpWriterTest : public ::testing::Test {
protected:
    void SetUp() override { use("192.0.2.1", "198.51.100.2"); }

    // Replaces the sink, builder and writer together, so every call starts with no frames
    // collected and a writer without connection flags; the loop cases depend on this reset.
    void use(const char* client, const char* server)
    {
        sink = orrin::smart_ptr<CollectingWriter>::create();
        rebuilder = orrin::IpPacketsRebuilderPtr(
            new IpPacketsRebuilder(sink, orrin::cbytes(CLIENT_MAC, 6), orrin::cbytes(SERVER_MAC, 6)));
        rebuilder->setClient(endpoint(client, 40000));
        rebuilder->setServer(endpoint(server, 80));
        writer = vexal::TcpWriterPtr(new TcpWriter(rebuilder));
    }

    // The writer pulls the bytes from this stream in reads of at most step bytes.
    orrin::IstreamPtr source(const std::vector<uint8_t>& bytes, uint32_t step = 4096)
    {
        return orrin::IstreamPtr(new ChunkIstream(bytes, step));
    }

    // Decodes all collected frames again on every call, so indexes count from the first frame
    // since the last use().
    std::vector<TcpFrame> frames() const { return decodeAll(sink->frames); }

    orrin::smart_ptr<CollectingWriter> sink;
    orrin::IpPacketsRebuilderPtr rebuilder;
    vexal::TcpWriterPtr writer;
};

// The second tcpHandshake writes nothing, and the sends see the connection already up. Each
// payload is followed by an ACK from the other side, and only FLAG_CONNECTED is left set.
TEST_F(TcpWriterTest, HandshakeIsWrittenOncePerSession)
{
    writer->tcpHandshake();
    writer->tcpHandshake();
    writer->tcpSendFromClient(source({1, 2, 3}), true);
    writer->tcpSendFromServer(source({4, 5}), true);
    EXPECT_EQ((std::vector<int>{SYN, SYNACK, ACK, PSH, ACK, PSH, ACK}), flagsOf(frames()));
    EXPECT_EQ(uint32_t(TcpWriter::FLAG_CONNECTED), writer->getFlags());
}

// A stateless send leaves the writer unconnected, so the later stateful send still writes its own
// handshake, after the earlier data.
TEST_F(TcpWriterTest, StatelessDataWritesNoHandshakeButALaterStatefulSendDoes)
{
    writer->tcpSendFromClient(source({1}), false);
    EXPECT_FALSE(writer->isConnected());
    writer->tcpSendFromClient(source({2}), true);
    EXPECT_EQ((std::vector<int>{PSH, ACK, SYN, SYNACK, ACK, PSH, ACK}), flagsOf(frames()));
}

// Each read of the stream is one payload call of the builder, and each call
// is cut at the MSS: the segment boundaries follow the reads.
TEST_F(TcpWriterTest, SegmentsFollowTheReadsAndTheMss)
{
    struct Case {
        const char* client;
        const char* server;
        size_t length;
        uint32_t step;
        std::vector<uint32_t> segments;
    };
    // Worked case: 5000 bytes in 4096-byte reads over IPv4 give reads of 4096 and 904. The first
    // read is cut at 1460 into 1460+1460+1176, and the second fits in one segment. Over IPv6 the
    // cut is at 1440, so 1440+1440+1216 and then 904. With 9000 bytes the reads are capped at
    // 4096, 4096 and 808. Zero bytes leave only the handshake.
    const Case cases[] = {
        {"192.0.2.1", "198.51.100.2", 5000, 4096, {1460, 1460, 1176, 904}},
        {"2001:db8::1", "2001:db8::2", 5000, 4096, {1440, 1440, 1216, 904}},
        {"192.0.2.1", "198.51.100.2", 3000, 1000, {1000, 1000, 1000}},
        // A source that offers more than the pool buffer is still read in
        // chunks of at most 4096 bytes.
        {"192.0.2.1", "198.51.100.2", 9000, 100000, {1460, 1460, 1176, 1460, 1460, 1176, 808}},
        {"192.0.2.1", "198.51.100.2", 0, 4096, {}},
    };
    for (const Case& c : cases) {
        use(c.client, c.server);
        const std::vector<uint8_t> data = pattern(c.length, 7);
        writer->tcpSendFromClient(source(data, c.step), true);
        const std::vector<TcpFrame> seen = frames();
        // Three handshake frames, then one data segment and one server ACK per segment.
        ASSERT_EQ(3 + 2 * c.segments.size(), seen.size()) << c.length << " bytes over " << c.client;
        // The SYN uses one sequence number, so the data starts at the client's initial sequence
        // plus one.
        const uint32_t firstSeq = seen[0].seq + 1;
        uint32_t offset = 0;
        std::vector<uint8_t> joined;
        for (size_t i = 0; i < c.segments.size(); ++i) {
            const TcpFrame& segment = seen[3 + 2 * i];
            const TcpFrame& ack = seen[4 + 2 * i];
            EXPECT_TRUE(segment.fromClient);
            EXPECT_EQ(c.segments[i], segment.payloadLength) << "segment " << i;
            EXPECT_EQ(firstSeq + offset, segment.seq);
            EXPECT_FALSE(ack.fromClient);
            EXPECT_EQ(ACK, ack.flags);
            offset += segment.payloadLength;
            // Each ACK covers every byte sent so far, not only its own segment.
            EXPECT_EQ(firstSeq + offset, ack.ack);
            joined.insert(joined.end(), segment.payload.begin(), segment.payload.end());
        }
        EXPECT_EQ(data, joined);
    }
}

// Before any handshake, neither a shutdown nor the end of the session writes a frame.
TEST_F(TcpWriterTest, ShutdownOnlyOfAConnectedSession)
{
    writer->tcpShutdown(true);
    writer->closeSession();
    EXPECT_TRUE(sink->frames.empty());

    writer->tcpHandshake();
    // With false the server sends the first FIN, and the client answers with its own FIN after the
    // ACK. Once closed, the flags are back to zero.
    writer->tcpShutdown(false);
    std::vector<TcpFrame> seen = frames();
    ASSERT_EQ(7u, seen.size());
    EXPECT_EQ((std::vector<int>{SYN, SYNACK, ACK, FIN, ACK, FIN, ACK}), flagsOf(seen));
    EXPECT_FALSE(seen[3].fromClient) << "the server started it";
    EXPECT_EQ(0u, writer->getFlags());

    // Closed: the end of the session writes nothing more; the next handshake
    // starts a new connection.
    writer->closeSession();
    EXPECT_EQ(7u, sink->frames.size());
    // The new connection takes frames 7 to 9, so the closing FIN from the client is frame 10, and
    // the exchange ends at 14 frames.
    writer->tcpHandshake();
    writer->closeSession();
    seen = frames();
    ASSERT_EQ(14u, seen.size());
    EXPECT_TRUE(seen[10].fromClient) << "the session close starts from the client";
    EXPECT_EQ(FIN, seen[10].flags);
}

// clearState drops the flags without writing. The later closeSession therefore finds nothing to
// close, and the next handshake writes three more frames.
TEST_F(TcpWriterTest, ClearStateForgetsTheConnectionWithoutWriting)
{
    writer->tcpHandshake();
    writer->clearState();
    EXPECT_EQ(3u, sink->frames.size());
    EXPECT_EQ(0u, writer->getFlags());
    writer->closeSession();
    EXPECT_EQ(3u, sink->frames.size());
    writer->tcpHandshake();
    EXPECT_EQ(6u, sink->frames.size()) << "a second handshake, as for a new connection";
}

TEST_F(TcpWriterTest, PayloadErrorKeepsWhatWasWrittenAndPassesUnchanged)
{
    const std::vector<uint8_t> data = pattern(10000, 3);
    // The source fails during its second read. Only the three segments of the first 4096-byte read
    // and their ACKs are written, and the error reaches the caller with its own code and message.
    orrin::IstreamPtr failing(new ChunkIstream(data, 4096, 6000));
    expectRaise(orrin::ErrorCode::CHILD_FAILED, "payload source failed",
                [&] { writer->tcpSendFromServer(failing, true); });
    const std::vector<TcpFrame> seen = frames();
    ASSERT_EQ(3u + 6u, seen.size()) << "handshake and the first 4096-byte chunk";
    EXPECT_TRUE(writer->isConnected()) << "the handshake was written before the failure";
}

TEST_F(TcpWriterTest, SourceThatStallsWithoutEndStopsAtAnEmptyRead)
{
    // This source never reports its end. After the 10 bytes its next read returns nothing, and the
    // writer stops there: one data frame, one ACK and two reads.
    ChunkIstream* stalling = new ChunkIstream(pattern(10, 1), 4096, SIZE_MAX, true);
    orrin::IstreamPtr stream(stalling);
    writer->tcpSendFromClient(stream, false);
    EXPECT_EQ(2u, sink->frames.size());
    EXPECT_EQ(2, stalling->reads);
}

TEST_F(TcpWriterTest, BuilderErrorLeavesFlagsClear)
{
    // A server address of another IP version makes the builder raise on the first frame. Since the
    // flags change only after their frames are written, the writer stays unconnected.
    rebuilder->setServer(endpoint("2001:db8::2", 80));
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Unmatched IP address length: client = 4, server = 16.",
                [&] { writer->tcpHandshake(); });
    EXPECT_FALSE(writer->isConnected());
    EXPECT_TRUE(sink->frames.empty());
}

// A TLS record whose first handshake message is a ClientHello.
bool isClientHello(const TcpFrame& frame)
{
    // Byte 0 is the record's content type (22 for a handshake), and byte 5 is the type of the
    // first handshake message (1 for a ClientHello).
    return frame.fromClient && frame.payload.size() > 5 && frame.payload[0] == 22 && frame.payload[5] == 1;
}

// Whatever closes or forgets the connection ends the TLS session on it
// without an alert; the next TLS handshake starts a new session, after a
// TCP handshake when the connection was forgotten.
TEST_F(TcpWriterTest, TheEndOfTheConnectionEndsItsTlsSession)
{
    orrin::OpensslSystem::initialize();
    struct Closer {
        const char* name;
        void (*close)(TcpWriter&);
        std::vector<int> written;
        uint32_t flagsAfter;
    };
    // A shutdown and clearState end the connection, so the flags drop to zero. dropSslSession
    // keeps FLAG_CONNECTED and ends only the TLS session.
    const Closer closers[] = {
        {"shutdown", [](TcpWriter& w) { w.tcpShutdown(false); }, {FIN, ACK, FIN, ACK}, 0},
        {"clear state", [](TcpWriter& w) { w.clearState(); }, {}, 0},
        {"stateless shutdown", [](TcpWriter& w) { w.dropSslSession(); }, {}, TcpWriter::FLAG_CONNECTED},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.name);
        use("192.0.2.1", "198.51.100.2");
        writer->sslHandshake(true);
        ASSERT_EQ(uint32_t(TcpWriter::FLAG_CONNECTED | TcpWriter::FLAG_TLS_ESTABLISHED), writer->getFlags());
        const size_t before = sink->frames.size();
        closer.close(*writer);
        std::vector<TcpFrame> seen = frames();
        EXPECT_EQ(closer.written, flagsOf(std::vector<TcpFrame>(seen.begin() + before, seen.end())));
        EXPECT_EQ(closer.flagsAfter, writer->getFlags());

        writer->sslHandshake(true);
        seen = frames();
        // next is the first frame after what the closer wrote. When the connection is gone, three
        // TCP handshake frames come before the ClientHello. The ASSERT_LT guarantees that the
        // hello index exists in either case.
        const size_t next = before + closer.written.size();
        ASSERT_LT(next + 3, seen.size());
        const size_t hello = closer.flagsAfter == 0 ? next + 3 : next;
        if (closer.flagsAfter == 0) {
            EXPECT_EQ((std::vector<int>{SYN, SYNACK, ACK}),
                      flagsOf(std::vector<TcpFrame>(seen.begin() + next, seen.begin() + hello)));
        }
        EXPECT_TRUE(isClientHello(seen[hello]));
        EXPECT_TRUE(writer->isTlsEstablished());
    }
}

// An error of the frame builder while a TLS step writes comes out of the
// step as the builder raised it.
TEST_F(TcpWriterTest, BuilderErrorInsideATlsStepPassesUnchanged)
{
    orrin::OpensslSystem::initialize();
    rebuilder->setServer(endpoint("2001:db8::2", 80));
    // The same address mismatch inside a TLS handshake. Nothing is written, and TLS is not marked
    // established.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Unmatched IP address length: client = 4, server = 16.",
                [&] { writer->sslHandshake(false); });
    EXPECT_FALSE(writer->isTlsEstablished());
    EXPECT_TRUE(sink->frames.empty());
}

TEST(TcpWriterConstruction, EmptyBuilderIsAMissingArgument)
{
    // A writer cannot be built over an empty builder pointer.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [] { TcpWriter writer{orrin::IpPacketsRebuilderPtr()}; });
}

} // namespace
