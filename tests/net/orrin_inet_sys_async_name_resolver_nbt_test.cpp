/*
 * Checks that InetSysAsyncNameResolver, given a lookup order of "files nbt", finds a NetBIOS name
 * by broadcast. NameServer binds UDP port 137 and answers, on a worker thread, queries for one
 * encoded name with the address 127.0.0.9. The test drives start, registerEvents, getTimeout and
 * process until the lookup ends. It then checks the returned address, the port passed to start,
 * and that exactly one query reached the server.
 */
#include "orrin_event_waiter.h"
#include "orrin_inet_sys_async_name_resolver.h"
#include "orrin_nbt_packet.h"
#include "orrin_nbt_util.h"
#include "orrin_platform.h"
#include "resolv_isolation_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace orrin;

namespace {

// Answers NetBIOS name queries for one name on port 137 of the private
// namespace's loopback network, where the resolver's broadcast arrives.
class NameServer {
public:
    // The name is encoded once, with suffix 0, so each incoming question name can be compared
    // against it.
    explicit NameServer(const char* plainName)
        : name(NbtUtil::encodeWindowsName(0, cstring(plainName, static_cast<uint32_t>(std::strlen(plainName)))))
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(137);
        // A bind failure is recorded rather than asserted here, and the test checks bound.
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        worker = std::thread([this] { serve(); });
    }
    ~NameServer()
    {
        // stop is set before join; serve rechecks it at least every 50 ms poll, so the destructor
        // does not hang.
        stop = true;
        worker.join();
        ::close(fd);
    }

    bool bound = false;
    std::atomic<uint32_t> queries{0};

private:
    void serve()
    {
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            uint8_t buffer[576];
            sockaddr_in from{};
            socklen_t len = sizeof(from);
            const ssize_t n = ::recvfrom(fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &len);
            NbtPacket query;
            // Datagrams that fail to parse, carry other than one question, or ask for another name
            // are ignored and not counted. casecmp lets the letter case differ.
            if (n <= 0 || !query.parse(buffer, static_cast<uint32_t>(n)) || query.getQuestions().size() != 1 ||
                query.getQuestions().front().getName().casecmp(name) != 0)
                continue;
            ++queries;
            NbtNbRdata data;
            // This is the address the test later expects as 0x7F000009.
            const uint8_t addr[4] = {127, 0, 0, 9};
            data.getEntries().push_back(NbtAddrEntry(false, 0, Bytes(addr, 4)));
            NbtResourceRecord record;
            record.setName(name);
            record.setResourceNb(data);
            NbtPacket answer;
            answer.setId(query.getId());
            answer.setFlags(0x8500);
            answer.addAnswer(record);
            // The reply is built in the receive buffer and sent back to the querying address.
            const uint32_t size = answer.build(NbtPacket::BUILD_UDP, buffer, sizeof(buffer));
            ::sendto(fd, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    String name;
    int fd;
    std::atomic<bool> stop{false};
    std::thread worker;
};

} // namespace

RESOLV_ISOLATED_TEST(InetSysAsyncNameResolverNbt, NbtEntryFindsANameByBroadcast, "", "hosts: files nbt\n", "")
{
    NameServer server("PEERBOX");
    ASSERT_TRUE(server.bound);
    InetSysAsyncNameResolver resolver;
    SocketAddrInfoArray results;
    bool over = resolver.start(&results, Platform::getMonotonicMsec(), String("PEERBOX"), 8080, 0, 0, SOCK_STREAM);
    // Each round of at most 200 registers the resolver's events, waits on them or sleeps when
    // there are none, then processes.
    for (int round = 0; !over && round < 200; ++round) {
        EventWaiter waiter;
        resolver.registerEvents(waiter);
        const uint32_t timeout = resolver.getTimeout(Platform::getMonotonicMsec());
        if (waiter.isEmpty())
            Platform::sleep(timeout);
        else
            waiter.wait(timeout, nullptr);
        over = resolver.process(&results, Platform::getMonotonicMsec(), waiter);
    }
    ASSERT_TRUE(over);
    ASSERT_EQ(results.size(), 1u);
    const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(results.at(0).address);
    // The port 8080 passed to start appears in the result in network order.
    EXPECT_EQ(ntohl(in->sin_addr.s_addr), 0x7F000009u);
    EXPECT_EQ(ntohs(in->sin_port), 8080);
    EXPECT_EQ(server.queries.load(), 1u);
}
