/*
 * Tests InetSysDefaultAddrEnumerator, which resolves a host and port into SocketAddrInfo records
 * that are read with isEnd and next and restarted with rewind. For numeric hosts the records are
 * compared with python3's socket.getaddrinfo. Both sides are rendered as "family socktype protocol
 * address port" lines, with "--" after each name. Flags choose numeric-only lookup, canonical-name
 * reporting and raising on failure. Without RAISE, resolveEx returns false and leaves the
 * enumerator at its end.
 */
#include "orrin_inet_sys_default_addr_enumerator.h"

#include "orrin_exception.h"
#include "orrin_outside_tool.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

using orrin::InetSysDefaultAddrEnumerator;
using orrin::SocketAddrInfo;

// "family socktype protocol address port" of one record.
std::string describe(const SocketAddrInfo& info)
{
    // The buffer fits the longest IPv6 text; for other families the address stays "" and the port
    // 0.
    char text[INET6_ADDRSTRLEN] = "";
    int port = 0;
    if (info.family == AF_INET) {
        const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(info.address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        // ntohs turns the network-order port into the host value python prints as a[1].
        port = ntohs(in->sin_port);
    } else if (info.family == AF_INET6) {
        const sockaddr_in6* in6 = reinterpret_cast<const sockaddr_in6*>(info.address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
        port = ntohs(in6->sin6_port);
    }
    return std::to_string(info.family) + " " + std::to_string(info.socktype) + " " +
           std::to_string(info.protocol) + " " + text + " " + std::to_string(port);
}

std::vector<std::string> drain(InetSysDefaultAddrEnumerator& enumerator)
{
    std::vector<std::string> records;
    // Consumes every record; isEnd then stays true until rewind or a new resolve.
    while (!enumerator.isEnd())
        records.push_back(describe(enumerator.next()));
    return records;
}

// python3's socket.getaddrinfo asks the same system resolver; with numeric
// hosts nothing leaves the machine.
TEST(InetSysDefaultAddrEnumeratorTest, NumericLookupsMatchPythonsResolverCall)
{
    if (!orrin_test::haveProgram("/usr/bin/python3"))
        MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    const char* names[] = {"127.0.0.1", "::1"};
    std::vector<std::string> input;
    for (const char* name : names)
        input.push_back(name);
    // Family 0, type 0, protocol 0 and AI_NUMERICHOST match the 0, 0 and NUMERIC_HOST given to our
    // enumerator, so both ask the resolver the same question.
    std::vector<std::string> oracle = orrin_test::runPython(
        "import socket, sys\n"
        "for line in sys.stdin:\n"
        "    for f, t, p, c, a in socket.getaddrinfo(line.strip(), 5353, 0, 0, 0, socket.AI_NUMERICHOST):\n"
        "        print(int(f), int(t), p, a[0], a[1])\n"
        "    print('--')\n",
        input);
    std::vector<std::string> ours;
    for (const char* name : names) {
        InetSysDefaultAddrEnumerator enumerator(name, 5353, InetSysDefaultAddrEnumerator::NUMERIC_HOST, 0, 0);
        for (const std::string& record : drain(enumerator))
            ours.push_back(record);
        ours.push_back("--");
    }
    EXPECT_EQ(ours, oracle);
    // More than the two "--" markers, so at least one real record came back.
    EXPECT_GT(ours.size(), 2u);
}

TEST(InetSysDefaultAddrEnumeratorTest, RewindRepeatsTheRecords)
{
    // Restricting the lookup to AF_INET and SOCK_DGRAM leaves one record. On Linux it reads "2 2
    // 17": AF_INET, SOCK_DGRAM, UDP.
    InetSysDefaultAddrEnumerator enumerator("127.0.0.1", 80, InetSysDefaultAddrEnumerator::NUMERIC_HOST, AF_INET,
                                            SOCK_DGRAM);
    std::vector<std::string> first = drain(enumerator);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], "2 2 17 127.0.0.1 80");
    EXPECT_TRUE(enumerator.isEnd());
    enumerator.rewind();
    EXPECT_FALSE(enumerator.isEnd());
    EXPECT_EQ(drain(enumerator), first);
    try {
        // Reading past the end throws NO_MORE_DATA rather than returning a record.
        enumerator.next();
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::NO_MORE_DATA);
        EXPECT_STREQ(e.what(), "No more socket address.");
    }
}

TEST(InetSysDefaultAddrEnumeratorTest, FailuresAreCalmOrRaisedAsAsked)
{
    // A host name with numeric-only lookups fails inside the resolver.
    InetSysDefaultAddrEnumerator enumerator("127.0.0.1", 0, InetSysDefaultAddrEnumerator::NUMERIC_HOST, 0, 0);
    EXPECT_FALSE(enumerator.isEnd());
    // The failed calm resolve drops the records from the constructor's lookup: isEnd becomes true.
    EXPECT_FALSE(enumerator.resolveEx("localhost", 0, InetSysDefaultAddrEnumerator::NUMERIC_HOST, 0, 0));
    EXPECT_TRUE(enumerator.isEnd());
    try {
        enumerator.next();
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::NO_MORE_DATA);
    }
    try {
        // With RAISE, the same resolver failure throws HOST_UNRESOLVED and names the host.
        enumerator.resolveEx("localhost", 0,
                             InetSysDefaultAddrEnumerator::NUMERIC_HOST | InetSysDefaultAddrEnumerator::RAISE, 0, 0);
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::HOST_UNRESOLVED);
        EXPECT_STREQ(e.what(), "Unknown host name: localhost");
    }
    // A null host fails before any resolver call: false when calm, ARGUMENT_REQUIRED with RAISE.
    EXPECT_FALSE(enumerator.resolveEx(nullptr, 0, 0, 0, 0));
    try {
        enumerator.resolveEx(nullptr, 0, InetSysDefaultAddrEnumerator::RAISE, 0, 0);
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
        EXPECT_STREQ(e.what(), "Unknown host name: (null).");
    }
}

TEST(InetSysDefaultAddrEnumeratorTest, CanonicalNameOfLocalhost)
{
    InetSysDefaultAddrEnumerator enumerator("localhost", 0, InetSysDefaultAddrEnumerator::CANONICAL_NAME, 0,
                                            SOCK_STREAM);
    ASSERT_FALSE(enumerator.isEnd());
    // A canonical name is reported only when CANONICAL_NAME is asked for; the plain lookup gives
    // nullptr.
    ASSERT_NE(enumerator.getCanonicalName(), nullptr);
    EXPECT_STRNE(enumerator.getCanonicalName(), "");
    InetSysDefaultAddrEnumerator plain("localhost", 0, 0, 0, SOCK_STREAM);
    EXPECT_EQ(plain.getCanonicalName(), nullptr);
}

} // namespace
