// The client ports of a run's sessions: drawn from 10000 to 60000 without a
// repeat for one address until the range is used up, then a new cycle;
// written ports kept away from the draws; one registry for many threads.
#include "vexal_client_port_registry.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <vector>

using vexal::ClientPortRegistry;

namespace {

constexpr uint32_t PORT_COUNT = ClientPortRegistry::LAST_PORT - ClientPortRegistry::FIRST_PORT + 1;

const orrin::Bytes ADDRESS = orrin::Bytes(reinterpret_cast<const uint8_t*>("\xc0\x00\x02\x01"), 4);
const orrin::Bytes OTHER = orrin::Bytes(reinterpret_cast<const uint8_t*>("\xc0\x00\x02\x02"), 4);

TEST(ClientPortRegistry, AnAddressGetsEveryPortOnceBeforeANewCycle)
{
    ClientPortRegistry registry;
    std::set<uint16_t> seen;
    for (uint32_t i = 0; i < PORT_COUNT; ++i)
        seen.insert(registry.draw(ADDRESS));
    ASSERT_EQ(PORT_COUNT, seen.size());
    EXPECT_EQ(ClientPortRegistry::FIRST_PORT, *seen.begin());
    EXPECT_EQ(ClientPortRegistry::LAST_PORT, *seen.rbegin());

    // Used up: the next cycle hands out the range again, still without a
    // repeat within the cycle.
    std::set<uint16_t> next;
    for (int i = 0; i < 1000; ++i) {
        const uint16_t port = registry.draw(ADDRESS);
        EXPECT_GE(port, ClientPortRegistry::FIRST_PORT);
        EXPECT_LE(port, ClientPortRegistry::LAST_PORT);
        next.insert(port);
    }
    EXPECT_EQ(1000u, next.size());
}

TEST(ClientPortRegistry, DrawsAvoidWrittenPortsOfTheSameAddressOnly)
{
    ClientPortRegistry registry;
    // Every port but one written for the address: that one is all a draw
    // can give, and another address is not bound by them.
    for (uint32_t port = ClientPortRegistry::FIRST_PORT; port <= ClientPortRegistry::LAST_PORT; ++port) {
        if (port != 34567)
            registry.markUsed(ADDRESS, static_cast<uint16_t>(port));
    }
    // Ports outside the range are never drawn, so they take no place in it.
    registry.markUsed(ADDRESS, 80);
    registry.markUsed(ADDRESS, 65535);
    EXPECT_EQ(34567, registry.draw(ADDRESS));
    std::set<uint16_t> other;
    for (int i = 0; i < 100; ++i)
        other.insert(registry.draw(OTHER));
    EXPECT_EQ(100u, other.size());
    // The address has used the whole range: a new cycle.
    const uint16_t again = registry.draw(ADDRESS);
    EXPECT_GE(again, ClientPortRegistry::FIRST_PORT);
    EXPECT_LE(again, ClientPortRegistry::LAST_PORT);
}

TEST(ClientPortRegistry, ThreadsDrawingForOneAddressNeverShareAPort)
{
    ClientPortRegistry registry;
    const auto drawMany = [&registry] {
        std::vector<uint16_t> ports(5000);
        for (uint16_t& port : ports)
            port = registry.draw(ADDRESS);
        return ports;
    };
    std::vector<std::future<std::vector<uint16_t>>> threads;
    for (int t = 0; t < 4; ++t)
        threads.push_back(std::async(std::launch::async, drawMany));
    std::set<uint16_t> all;
    for (std::future<std::vector<uint16_t>>& thread : threads) {
        const std::vector<uint16_t> ports = thread.get();
        all.insert(ports.begin(), ports.end());
    }
    EXPECT_EQ(4u * 5000u, all.size());
}

} // namespace
