/*
 * Tests DnsAsyncClient against responders on loopback sockets that the test binds itself. Each
 * case points the client at one UDP server through serverSet and issues a query. drive then
 * alternates the client's wait-and-process step with a callback that reads pending queries and
 * sends crafted replies. The cases check that only a matching reply from the queried server is
 * merged, that a truncated reply is asked again over TCP on the same port, that a refused TCP
 * retry or error replies end with no records, and that bad query arguments throw.
 */
#include "dns_test_records.h"
#include "orrin_dns_async_client.h"
#include "orrin_inet_address.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orrin;
using dns_test::addressRecord;
using dns_test::cnameRecord;

namespace {

// A DNS responder written for the test on a loopback address: it receives
// the client's queries and lets each case decide what goes back, from
// which socket.
struct LoopbackSocket {
    // Port 0 lets the kernel choose a port, which getsockname then stores in port. On bind failure
    // fd is -1, which callers check with ASSERT_GE or a skip.
    LoopbackSocket(int type, const char* address, uint16_t port = 0)
    {
        fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &sin.sin_addr);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)) != 0) {
            ::close(fd);
            fd = -1;
            return;
        }
        socklen_t len = sizeof(sin);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len);
        this->port = ntohs(sin.sin_port);
        if (type == SOCK_STREAM)
            ::listen(fd, 4);
    }
    ~LoopbackSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
    uint16_t port = 0;
};

struct Query {
    DnsPacket packet;
    sockaddr_in from{};
};

// Non-blocking: returns false as soon as no datagram is queued or the bytes do not parse, which
// ends the callers' read loops.
bool receiveQuery(int fd, Query* query)
{
    uint8_t buffer[512];
    socklen_t len = sizeof(query->from);
    const ssize_t n = ::recvfrom(fd, buffer, sizeof(buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&query->from),
                                 &len);
    return n > 0 && query->packet.parse(buffer, static_cast<uint32_t>(n));
}

// The id and question section are copied from the query, so replies differ only in flags and
// answers. 0x8180 sets QR, RD and RA; 0x8380 also sets TC; 0x8183 carries rcode 3.
DnsPacket answerTo(const DnsPacket& query, uint16_t flags, const DnsResourceRecordL& answers)
{
    DnsPacket response;
    response.setId(query.getId());
    response.setFlags(flags);
    response.setQuestions(query.getQuestions());
    response.setAnswers(answers);
    return response;
}

void sendPacket(int fd, const DnsPacket& packet, const sockaddr_in& to)
{
    const Bytes wire = packet.build();
    ::sendto(fd, wire.data(), wire.length(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}

UdpDestAddrPortS serverSet(uint16_t port)
{
    UdpDestAddrPortS servers;
    // The 9 passed with the literal matches its length in characters.
    servers.insert(UdpDestAddrPort(InetAddress::parseNumericName(cstring("127.0.0.1", 9)), port, false));
    return servers;
}

// Drives the client until its exchange completes, letting the responder
// answer between the steps; false when it never completes.
bool drive(DnsAsyncClient& client, const std::function<void()>& respond)
{
    EventWaiter waiter;
    // Gives up after at most 400 rounds of a 20 ms wait, about 8 seconds.
    for (int round = 0; round < 400; ++round) {
        waiter.reset();
        client.registerEvents(waiter);
        waiter.wait(20, nullptr);
        if (client.process(waiter) == 3)
            return true;
        // The responder runs after each process step, so its replies are read in the next round.
        respond();
    }
    return false;
}

std::vector<std::string> answerAddresses(const DnsAsyncClient& client)
{
    std::vector<std::string> out;
    // Only type A records are turned into text; CNAME entries in the answer list are skipped.
    for (const DnsResourceRecord& record : client.getResponseRecords().getAnswers()) {
        if (record.getType() != DnsResourceRecord::TYPE_A)
            continue;
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, record.getResourceA().getAddr().data(), text, sizeof(text));
        out.push_back(text);
    }
    return out;
}

} // namespace

TEST(DnsAsyncClient, AcceptsOnlyTheQueriedServersMatchingAnswer)
{
    LoopbackSocket server(SOCK_DGRAM, "127.0.0.1");
    // A second socket on its own port, used as a sender the client never queried.
    LoopbackSocket spoofer(SOCK_DGRAM, "127.0.0.1");
    ASSERT_GE(server.fd, 0);
    ASSERT_GE(spoofer.fd, 0);
    DnsAsyncClient client;
    client.setServers(serverSet(server.port));
    client.query(DnsAsyncClient::QueryToken::QFLAG_A, DnsAsyncClient::PROTO_RECURSION, String("www.example"));
    uint32_t queries = 0;
    const bool done = drive(client, [&]() {
        Query query;
        while (receiveQuery(server.fd, &query)) {
            ++queries;
            // 0x0100 is a standard query with only recursion desired, as PROTO_RECURSION requests.
            EXPECT_EQ(0x0100, query.packet.getFlags()) << "RD only";
            DnsResourceRecordL forged;
            forged.push_back(addressRecord("www.example", {6, 6, 6, 6}, 300));
            // Same id and question, but from a port that was never asked.
            sendPacket(spoofer.fd, answerTo(query.packet, 0x8180, forged), query.from);
            // From the server, but with QR clear (an echoed query).
            sendPacket(server.fd, answerTo(query.packet, 0x0100, forged), query.from);
            // From the server, but about another name.
            DnsPacket otherQuestion = answerTo(query.packet, 0x8180, forged);
            DnsQuestionRecordL questions;
            questions.push_back(DnsQuestionRecord(String("evil.example"), 1, 1));
            otherQuestion.setQuestions(questions);
            sendPacket(server.fd, otherQuestion, query.from);
            // The genuine answer: a CNAME chain plus an unrelated record,
            // with a TTL whose top bit is set.
            DnsResourceRecordL answers;
            answers.push_back(cnameRecord("WWW.example", "edge.example", 0x80000001u));
            answers.push_back(addressRecord("edge.example", {192, 0, 2, 7}, 120));
            answers.push_back(addressRecord("evil.example", {6, 6, 6, 7}, 120));
            sendPacket(server.fd, answerTo(query.packet, 0x8180, answers), query.from);
        }
    });
    ASSERT_TRUE(done);
    // The rejected replies did not lead to a second query reaching the server.
    EXPECT_EQ(1u, queries);
    EXPECT_EQ(std::vector<std::string>{"192.0.2.7"}, answerAddresses(client));
    const DnsResourceRecordL& answers = client.getResponseRecords().getAnswers();
    // Two answers are kept, the CNAME and the edge.example A record; the evil.example record is
    // gone.
    ASSERT_EQ(2u, answers.size());
    EXPECT_EQ(0u, answers.front().getTtl()) << "a TTL with the top bit set counts as 0";
    EXPECT_EQ(DnsAsyncClient::ANSWERED_A | DnsAsyncClient::ANSWERED_CNAME, client.getAnsweredFlags());
}

TEST(DnsAsyncClient, TruncatedAnswerIsAskedAgainOverTcpAtTheQueriedServer)
{
    LoopbackSocket server(SOCK_DGRAM, "127.0.0.1");
    ASSERT_GE(server.fd, 0);
    // The TCP listener takes the same port number because the retry goes to the queried server's
    // port.
    LoopbackSocket listener(SOCK_STREAM, "127.0.0.1", server.port);
    if (listener.fd < 0)
        GTEST_SKIP() << "TCP port of the responder is taken";
    DnsResourceRecordL full;
    // Forty A records, far more than the single record the truncated UDP reply carries.
    for (uint8_t i = 1; i <= 40; ++i)
        full.push_back(addressRecord("big.example", {198, 51, 100, i}, 60));
    uint32_t tcpQueries = 0;
    std::thread tcp([&]() {
        pollfd pfd{listener.fd, POLLIN, 0};
        // Waits up to 10 s for the client to connect; without a connection, tcpQueries stays 0 and
        // the expectation below fails.
        if (::poll(&pfd, 1, 10000) != 1)
            return;
        const int conn = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        uint8_t buffer[2048];
        uint32_t got = 0;
        // Reads until the 2-byte big-endian length prefix and that many message bytes have
        // arrived; for example, a prefix of 0x00 0x21 needs 35 bytes in total.
        while (got < 2 || got < 2u + ((buffer[0] << 8) | buffer[1])) {
            const ssize_t n = ::recv(conn, buffer + got, sizeof(buffer) - got, 0);
            if (n <= 0)
                break;
            got += static_cast<uint32_t>(n);
        }
        DnsPacket query;
        if (got > 2 && query.parse(buffer + 2, got - 2)) {
            ++tcpQueries;
            const Bytes wire = answerTo(query, 0x8180, full).build();
            // The reply carries the same 2-byte big-endian length prefix that TCP DNS uses for
            // queries.
            const uint8_t prefix[2] = {static_cast<uint8_t>(wire.length() >> 8), static_cast<uint8_t>(wire.length())};
            ::send(conn, prefix, 2, MSG_NOSIGNAL);
            ::send(conn, wire.data(), wire.length(), MSG_NOSIGNAL);
        }
        ::close(conn);
    });
    DnsAsyncClient client;
    client.setServers(serverSet(server.port));
    client.query(DnsAsyncClient::QueryToken::QFLAG_A, DnsAsyncClient::PROTO_RECURSION, String("big.example"));
    const bool done = drive(client, [&]() {
        Query query;
        while (receiveQuery(server.fd, &query)) {
            DnsResourceRecordL some;
            some.push_back(addressRecord("big.example", {198, 51, 100, 1}, 60));
            // 0x8380 sets TC, telling the client this UDP reply was cut short.
            sendPacket(server.fd, answerTo(query.packet, 0x8380, some), query.from);
        }
    });
    // The thread is joined before the assertions so tcpQueries is final.
    tcp.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(1u, tcpQueries);
    EXPECT_EQ(40u, client.getResponseRecords().getAnswers().size()) << "only the TCP answer is merged in full";
}

TEST(DnsAsyncClient, RefusedTcpRetryEndsOnlyThatQuery)
{
    LoopbackSocket server(SOCK_DGRAM, "127.0.0.1");
    ASSERT_GE(server.fd, 0);
    DnsAsyncClient client;
    client.setServers(serverSet(server.port));
    client.query(DnsAsyncClient::QueryToken::QFLAG_A, DnsAsyncClient::PROTO_RECURSION, String("big.example"));
    // Nothing listens on the TCP port: the retry is refused, and the
    // exchange still completes without records instead of raising.
    const bool done = drive(client, [&]() {
        Query query;
        // Each UDP query gets an empty truncated reply, which forces a TCP retry that nobody
        // accepts.
        while (receiveQuery(server.fd, &query))
            sendPacket(server.fd, answerTo(query.packet, 0x8380, DnsResourceRecordL()), query.from);
    });
    ASSERT_TRUE(done);
    EXPECT_TRUE(client.getResponseRecords().isEmpty());
    EXPECT_EQ(0u, client.getAnsweredFlags());
}

TEST(DnsAsyncClient, ErrorResponsesCountButMergeNothing)
{
    LoopbackSocket server(SOCK_DGRAM, "127.0.0.1");
    ASSERT_GE(server.fd, 0);
    DnsAsyncClient client;
    client.setServers(serverSet(server.port));
    // A and AAAA are both asked, so the server sees two queries, of type 1 then 28.
    client.query(DnsAsyncClient::QueryToken::QFLAG_A | DnsAsyncClient::QueryToken::QFLAG_AAAA,
                 DnsAsyncClient::PROTO_RECURSION, String("none.example"));
    std::vector<uint16_t> types;
    const bool done = drive(client, [&]() {
        Query query;
        while (receiveQuery(server.fd, &query)) {
            types.push_back(query.packet.getQuestions().front().getType());
            DnsResourceRecordL answers;
            answers.push_back(addressRecord("none.example", {192, 0, 2, 1}, 60));
            // The rcode in 0x8183 marks an error, so the attached A record must not be merged even
            // though it is well formed.
            sendPacket(server.fd, answerTo(query.packet, 0x8183, answers), query.from);
        }
    });
    ASSERT_TRUE(done);
    EXPECT_EQ((std::vector<uint16_t>{1, 28}), types);
    EXPECT_TRUE(client.getResponseRecords().isEmpty());
    EXPECT_EQ(0u, client.getAnsweredFlags());
}

TEST(DnsAsyncClient, MisuseRaises)
{
    DnsAsyncClient client;
    // Flag sets of 0 and of 0x40 both throw, as does forbidding both UDP and TCP.
    EXPECT_THROW(client.query(0, 0, String("x.example")), std::exception);
    EXPECT_THROW(client.query(0x40, 0, String("x.example")), std::exception);
    EXPECT_THROW(client.query(DnsAsyncClient::QueryToken::QFLAG_A,
                              DnsAsyncClient::PROTO_NO_UDP | DnsAsyncClient::PROTO_NO_TCP, String("x.example")),
                 std::exception);
}
