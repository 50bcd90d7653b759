#ifndef TCP_TEST_SUPPORT_H
#define TCP_TEST_SUPPORT_H

// Helpers of the TCP conversation tests: endpoints, payload sources that
// hand out bytes in chunks of a chosen size (or fail part way), and a
// decoder of the TCP frames the builder writes.

#include "../packet/frames_test_support.h"

#include "orrin_inet_address.h"
#include "orrin_inet_addr_port.h"
#include "orrin_istream.h"
#include "orrin_string.h"
#include "vexal_tcp_operations_host.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tcptest {

using framestest::endpoint;
using framestest::pattern;

// Hands out its bytes at most step at a time; with failAfter set, a read
// that would go past that many bytes raises instead. With stallAtEnd, the
// stream never reports its end and answers 0 once drained.
class ChunkIstream : public orrin::Istream {
public:
    ChunkIstream(std::vector<uint8_t> bytes, uint32_t step, size_t failAfter = SIZE_MAX, bool stallAtEnd = false)
        : bytes(std::move(bytes)), step(step), failAfter(failAfter), stallAtEnd(stallAtEnd)
    {
    }
    bool isEnd() const override { return !stallAtEnd && position == bytes.size(); }
    uint32_t read(uint8_t* data, uint32_t length) override
    {
        ++reads;
        const size_t count = std::min<size_t>({length, step, bytes.size() - position});
        if (position + count > failAfter)
            throw orrin::recoverable_application_error_exception("payload source failed", orrin::ErrorCode::CHILD_FAILED);
        std::memcpy(data, bytes.data() + position, count);
        position += count;
        return static_cast<uint32_t>(count);
    }
    using orrin::Istream::read;
    uint32_t skip(uint32_t length) override
    {
        const size_t count = std::min<size_t>(length, bytes.size() - position);
        position += count;
        return static_cast<uint32_t>(count);
    }

    std::vector<uint8_t> bytes;
    uint32_t step;
    size_t failAfter;
    bool stallAtEnd;
    size_t position = 0;
    int reads = 0;
};

// The fields of one TCP frame that the conversation tests look at.
struct TcpFrame {
    bool fromClient; // by source MAC
    uint8_t flags;
    uint32_t seq;
    uint32_t ack;
    bool v6;
    uint16_t sourcePort;
    uint16_t destinationPort;
    uint32_t payloadLength;
    std::vector<uint8_t> payload;
};

// Decodes an Ethernet/IPv4-or-IPv6/TCP frame of the builder.
inline TcpFrame decodeTcp(const framestest::Frame& frame)
{
    TcpFrame f{};
    f.fromClient = std::memcmp(frame.data() + 6, framestest::CLIENT_MAC, 6) == 0;
    const bool v4 = framestest::be16(&frame[12]) == 0x0800;
    const size_t ip = 14;
    const size_t tcp = ip + (v4 ? 20 : 40);
    const size_t ipLength = v4 ? framestest::be16(&frame[ip + 2]) : framestest::be16(&frame[ip + 4]) + 40u;
    const size_t dataOffset = (frame[tcp + 12] >> 4) * 4u;
    f.v6 = !v4;
    f.sourcePort = framestest::be16(&frame[tcp]);
    f.destinationPort = framestest::be16(&frame[tcp + 2]);
    f.seq = framestest::be32(&frame[tcp + 4]);
    f.ack = framestest::be32(&frame[tcp + 8]);
    f.flags = frame[tcp + 13];
    f.payloadLength = static_cast<uint32_t>(ip + ipLength - tcp - dataOffset);
    f.payload.assign(frame.begin() + static_cast<long>(tcp + dataOffset),
                     frame.begin() + static_cast<long>(ip + ipLength));
    return f;
}

inline std::vector<TcpFrame> decodeAll(const std::vector<framestest::Frame>& frames)
{
    std::vector<TcpFrame> out;
    for (const framestest::Frame& frame : frames)
        out.push_back(decodeTcp(frame));
    return out;
}

// The flags of each frame, for comparing whole exchanges at a glance.
inline std::vector<int> flagsOf(const std::vector<TcpFrame>& frames)
{
    std::vector<int> out;
    for (const TcpFrame& f : frames)
        out.push_back(f.flags);
    return out;
}

// The unit: a frame builder made on first use, a TCP writer made on first
// use, and a client port written or not.
class FakeUnit : public vexal::TcpOperationsHost {
public:
    explicit FakeUnit(int32_t writtenPort)
        : FakeUnit(writtenPort, orrin::EthernetMessageWriterPtr(), "192.0.2.1", "198.51.100.2")
    {
    }
    // Frames go to target, or to the collecting sink when target is empty.
    FakeUnit(int32_t writtenPort, orrin::EthernetMessageWriterPtr target, const char* client, const char* server)
        : writtenPort(writtenPort), sink(orrin::smart_ptr<framestest::CollectingWriter>::create()), target(target),
          client(client), server(server)
    {
        if (!this->target)
            this->target = sink;
    }

    orrin::IpPacketsRebuilderPtr getPacketsRebuilder() override
    {
        if (!rebuilder) {
            ++rebuildersMade;
            rebuilder = orrin::IpPacketsRebuilderPtr(
                new orrin::IpPacketsRebuilder(target, orrin::cbytes(framestest::CLIENT_MAC, 6),
                                              orrin::cbytes(framestest::SERVER_MAC, 6)));
            rebuilder->setClient(endpoint(client, writtenPort >= 0 ? uint16_t(writtenPort) : 33333));
            rebuilder->setServer(endpoint(server, 80));
            // Published as the unit processor does when it makes its builder.
            const std::string port = std::to_string(writtenPort >= 0 ? writtenPort : 33333);
            values.refVariables().put("VEXAL_CLIENT_PORT", port.c_str());
        }
        return rebuilder;
    }
    orrin::IpPacketsRebuilderPtr findPacketsRebuilder() override { return rebuilder; }
    vexal::TcpWriterPtr getTcpWriter() override
    {
        if (!writer) {
            ++writersMade;
            writer = vexal::TcpWriterPtr(new vexal::TcpWriter(getPacketsRebuilder()));
        }
        return writer;
    }
    vexal::TcpWriterPtr findTcpWriter() override { return writer; }
    void releaseTcpWriter() override { writer.release(); }
    int32_t getWrittenClientPort() const override { return writtenPort; }
    vexal::UnitValues& refUnitValues() override { return values; }

    std::vector<TcpFrame> frames() const { return decodeAll(sink->frames); }
    std::string portVariable()
    {
        const orrin::String* value = values.refVariables().get("VEXAL_CLIENT_PORT");
        return value == nullptr ? std::string() : std::string(value->c_str());
    }

    int32_t writtenPort;
    orrin::smart_ptr<framestest::CollectingWriter> sink;
    orrin::EthernetMessageWriterPtr target;
    const char* client;
    const char* server;
    orrin::IpPacketsRebuilderPtr rebuilder;
    vexal::TcpWriterPtr writer;
    vexal::UnitValues values;
    int rebuildersMade = 0;
    int writersMade = 0;
};

} // namespace tcptest

#endif
