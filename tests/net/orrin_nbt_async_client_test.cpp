/*
 * Tests for NbtAsyncClient, which sends a NetBIOS name query to each added destination and
 * collects the answers that match it. Responder is a loopback UDP socket that plays the name
 * server: it captures each query and replies to its sender. answer() builds the reply packets.
 * step() runs one turn of the client's event loop (registerEvents, then a wait, then
 * processTransaction), whose result is -1 while the transaction is still open and 1 once an answer
 * has been accepted.
 */
#include "orrin_event_waiter.h"
#include "orrin_exception.h"
#include "orrin_nbt_async_client.h"
#include "orrin_nbt_packet.h"
#include "orrin_nbt_util.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace orrin;

namespace {

Bytes loopback()
{
    const uint8_t raw[4] = {127, 0, 0, 1};
    return Bytes(raw, 4);
}

// A UDP socket on 127.0.0.1 that plays the name server.
class Responder {
public:
    Responder()
    {
        // Binding port 0 on loopback lets the kernel choose a free port; getsockname then reads
        // that port back into port.
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Responder() { ::close(fd); }

    // The next datagram within a second; empty when none came.
    std::vector<uint8_t> receive()
    {
        pollfd p{fd, POLLIN, 0};
        // An empty vector comes back both on the one-second time-out and when poll fails.
        if (::poll(&p, 1, 1000) != 1)
            return {};
        uint8_t buffer[1024];
        socklen_t len = sizeof(peer);
        // The sender's address is kept in peer, so reply() answers the client's own socket.
        const ssize_t n = ::recvfrom(fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&peer), &len);
        // A failed or empty receive (n <= 0) gives an empty vector rather than a negative length.
        return std::vector<uint8_t>(buffer, buffer + (n > 0 ? n : 0));
    }
    void reply(const std::vector<uint8_t>& data)
    {
        ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&peer), sizeof(peer));
    }

    int fd;
    uint16_t port = 0;
    sockaddr_in peer{};
};

std::vector<uint8_t> answer(uint16_t id, uint16_t flags, const String& name, uint8_t lastOctet)
{
    NbtNbRdata data;
    const uint8_t raw[4] = {10, 9, 8, lastOctet};
    data.getEntries().push_back(NbtAddrEntry(false, 0, Bytes(raw, 4)));
    NbtResourceRecord record;
    record.setName(name);
    record.setTtl(300);
    record.setResourceNb(data);
    NbtPacket packet;
    packet.setId(id);
    packet.setFlags(flags);
    packet.addAnswer(record);
    std::vector<uint8_t> out(512);
    // build returns the number of bytes written, which trims the 512-byte buffer down to the
    // datagram.
    out.resize(packet.build(NbtPacket::BUILD_UDP, out.data(), 512));
    return out;
}

int step(NbtAsyncClient& client)
{
    EventWaiter waiter;
    client.registerEvents(waiter);
    waiter.wait(1000, nullptr);
    return client.processTransaction(waiter);
}

uint16_t queryFlags(const std::vector<uint8_t>& q)
{
    // Reads the 16-bit flags word stored big-endian in bytes 2 and 3; a datagram shorter than 4
    // bytes gives 0.
    return q.size() >= 4 ? static_cast<uint16_t>((q[2] << 8) | q[3]) : 0;
}

} // namespace

TEST(NbtAsyncClientTest, SendsOneQueryPerDestinationWithItsFlags)
{
    Responder unicast;
    Responder flagged;
    NbtAsyncClient client;
    EventWaiter idle;
    // With no destination and no query there is nothing to wait on, so registering is refused.
    EXPECT_THROW(client.registerEvents(idle), orrin::exception);
    client.addDestination(InetAddrPort(loopback(), unicast.port), false);
    client.addDestination(InetAddrPort(loopback(), flagged.port), true);
    // Adding the first destination again with the same flag leaves the list at two entries.
    client.addDestination(InetAddrPort(loopback(), unicast.port), false);
    EXPECT_EQ(client.getDestinations().size(), 2u);
    client.query(cstring("HOST", 4));
    // Each step sends to one destination, so two steps send both queries while the transaction
    // stays open (-1).
    EXPECT_EQ(step(client), -1);
    EXPECT_EQ(step(client), -1);
    const std::vector<uint8_t> q1 = unicast.receive();
    const std::vector<uint8_t> q2 = flagged.receive();
    // 50 bytes is a whole name query: 12 header bytes, 34 for the encoded name, and 4 for type and
    // class.
    ASSERT_EQ(q1.size(), 50u);
    ASSERT_EQ(q2.size(), 50u);
    EXPECT_EQ(queryFlags(q1), 0x0100);
    // The two queries differ only by 0x0010 in the flags word, which is set for the destination
    // added with true.
    EXPECT_EQ(queryFlags(q2), 0x0110);
    // Both queries carry the same two-byte transaction id.
    EXPECT_EQ(std::memcmp(q1.data(), q2.data(), 2), 0);

    // Every destination sent: the client now waits for answers only, and a
    // new query draws a fresh id.
    EventWaiter waiter;
    client.registerEvents(waiter);
    EXPECT_FALSE(waiter.wait(50, nullptr));
    const uint16_t first = client.getTransactionId();
    bool changed = false;
    // The check passes if any of up to four new queries gets an id other than the first.
    for (int i = 0; i < 4 && !changed; ++i) {
        client.query(cstring("HOST", 4));
        changed = client.getTransactionId() != first;
    }
    EXPECT_TRUE(changed);
}

TEST(NbtAsyncClientTest, AcceptsOnlyResponsesToItsQuestion)
{
    Responder server;
    NbtAsyncClient client;
    client.addDestination(InetAddrPort(loopback(), server.port), false);
    client.query(cstring("HOST", 4));
    EXPECT_EQ(step(client), -1);
    const std::vector<uint8_t> q = server.receive();
    ASSERT_EQ(q.size(), 50u);
    // The query's id sits big-endian in its first two bytes; the replies below reuse it.
    const uint16_t id = static_cast<uint16_t>((q[0] << 8) | q[1]);
    const String name = client.getName();
    const String other = NbtUtil::encodeWindowsName(0, cstring("OTHER", 5));

    std::vector<uint8_t> truncated = answer(id, 0x8500, name, 1);
    // Dropping the last three bytes cuts into the record data, leaving a reply that cannot be
    // parsed.
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> garbage(512, 0xFF);
    // The garbage keeps the right id, so it reaches parsing instead of being dropped on the id
    // alone.
    garbage[0] = q[0];
    garbage[1] = q[1];
    const std::vector<std::vector<uint8_t>> ignored = {
        answer(static_cast<uint16_t>(id + 1), 0x8500, name, 1), // another id
        answer(id, 0x0500, name, 1),                            // not a response
        answer(id, 0x8500, other, 1),                           // another name
        truncated,                                              // malformed
        garbage,                                                // malformed
    };
    for (const std::vector<uint8_t>& datagram : ignored) {
        server.reply(datagram);
        EXPECT_EQ(step(client), -1);
    }
    EXPECT_TRUE(client.getRecords().isEmpty());

    server.reply(answer(id, 0x8500, name, 7));
    EXPECT_EQ(step(client), 1);
    // A second copy of the same answer still returns 1 but adds no second record, as the size
    // check below shows.
    server.reply(answer(id, 0x8500, name, 7));
    EXPECT_EQ(step(client), 1);
    ASSERT_EQ(client.getRecords().getAnswers().size(), 1u);
    const Bytes& addr = client.getRecords().getAnswers().front().getResourceNb().getEntries().front().getAddr();
    ASSERT_EQ(addr.length(), 4u);
    EXPECT_EQ(addr.data()[3], 7);
}

TEST(NbtAsyncClientTest, WithoutDestinationsWaitsForAnswersAtOnce)
{
    NbtAsyncClient client;
    client.query(cstring("HOST", 4));
    EventWaiter waiter;
    client.registerEvents(waiter);
    // With no destinations nothing is sent, so the waiter sees no event within 20.
    EXPECT_FALSE(waiter.wait(20, nullptr));
    EXPECT_EQ(client.processTransaction(waiter), -1);
    // Sixteen characters is one more than a name may hold, so the query is refused.
    EXPECT_THROW(client.query(cstring("1234567890123456", 16)), orrin::exception);
}
