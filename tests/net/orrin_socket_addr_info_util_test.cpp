/*
 * Tests for SocketAddrInfoUtil, which fills SocketAddrInfo records in the platform sockaddr layout
 * from raw address bytes or DNS answers. They also cover SocketAddrInfoArray, which holds such
 * records inline until it outgrows that space. The cases check family and length matching, the
 * byte layout of IPv4 and IPv6 records, the filtering and order of DNS answers, and the move to
 * the heap.
 */
#include "orrin_exception.h"
#include "orrin_socket_addr_info_util.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

using namespace orrin;

namespace {

const uint8_t V4[4] = {192, 0, 2, 7};
const uint8_t V6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x42};

DnsResourceRecord addressRecord(const uint8_t* addr, uint32_t length)
{
    DnsResourceRecord record;
    record.setName(String("host.example"));
    record.setResourceAddr(Bytes(addr, length));
    return record;
}

} // namespace

TEST(SocketAddrInfoUtil, MakeAddrInfoAcceptsOnlyMatchingFamilyAndLength)
{
    struct Case {
        const uint8_t* addr;
        uint32_t length;
        int family;
        bool accepted;
    } cases[] = {
        {V4, 4, 0, true},   {V4, 4, AF_INET, true},   {V4, 4, AF_INET6, false},
        {V6, 16, 0, true},  {V6, 16, AF_INET6, true}, {V6, 16, AF_INET, false},
        {V6, 5, 0, false},  {V6, 0, 0, false},
    };
    // Family 0 accepts either 4 or 16 bytes, a named family accepts only its own length, and any
    // other length (5 or 0) is refused.
    for (const Case& c : cases) {
        SocketAddrInfo info;
        EXPECT_EQ(c.accepted, SocketAddrInfoUtil::makeAddrInfo(&info, c.family, SOCK_STREAM, 0, 80,
                                                               cbytes(c.addr, c.length)))
            << "length " << c.length << " family " << c.family;
    }
}

TEST(SocketAddrInfoUtil, RecordHasThePlatformSocketAddressLayout)
{
    SocketAddrInfo info;
    ASSERT_TRUE(SocketAddrInfoUtil::makeAddrInfo(&info, 0, SOCK_STREAM, 0, 514, cbytes(V4, 4)));
    // Family 0 with 4 bytes resolves to AF_INET.
    EXPECT_EQ(AF_INET, info.family);
    EXPECT_EQ(SOCK_STREAM, info.socktype);
    // 16 is sizeof(sockaddr_in).
    EXPECT_EQ(16u, info.length);
    // Port 514 in network order is 0x02 0x02, right after the 16-bit family.
    EXPECT_EQ(0x02, info.address[2]);
    EXPECT_EQ(0x02, info.address[3]);
    // The address fills bytes 4 to 7, and every byte after it, up to the end of the record's
    // buffer, must be zero.
    EXPECT_EQ(0, std::memcmp(info.address + 4, V4, 4));
    for (uint32_t i = 8; i < sizeof(info.address); ++i)
        ASSERT_EQ(0, info.address[i]) << i;

    ASSERT_TRUE(SocketAddrInfoUtil::makeAddrInfo(&info, AF_INET6, SOCK_STREAM, 0, 53, cbytes(V6, 16)));
    // 28 is sizeof(sockaddr_in6); port 53 gives 0x00 0x35 in network order.
    EXPECT_EQ(28u, info.length);
    sockaddr_in6 sin6;
    // The bytes are copied out rather than cast, so the field reads do not depend on the buffer's
    // alignment.
    std::memcpy(&sin6, info.address, sizeof(sin6));
    EXPECT_EQ(AF_INET6, sin6.sin6_family);
    EXPECT_EQ(0x00, info.address[2]);
    EXPECT_EQ(0x35, info.address[3]);
    EXPECT_EQ(0u, sin6.sin6_flowinfo);
    EXPECT_EQ(0u, sin6.sin6_scope_id);
    EXPECT_EQ(0, std::memcmp(&sin6.sin6_addr, V6, 16));
}

TEST(SocketAddrInfoUtil, DnsAnswersKeepOnlyUsableAddressesInOrder)
{
    const uint8_t second[4] = {198, 51, 100, 9};
    DnsResourceRecordL answers;
    DnsResourceRecord cname;
    cname.setName(String("alias.example"));
    cname.createResourceCname();
    // The CNAME record carries no address and must be skipped.
    answers.push_back(cname);
    answers.push_back(addressRecord(V4, 4));
    answers.push_back(addressRecord(V6, 16));
    answers.push_back(addressRecord(second, 4));

    struct Case {
        int family;
        uint32_t count;
        int families[3];
    } cases[] = {
        {0, 3, {AF_INET, AF_INET6, AF_INET}},
        {AF_INET, 2, {AF_INET, AF_INET, 0}},
        {AF_INET6, 1, {AF_INET6, 0, 0}},
    };
    // Family 0 keeps all three address records in answer order, AF_INET keeps the two IPv4 ones,
    // and AF_INET6 keeps only the IPv6 one.
    for (const Case& c : cases) {
        SocketAddrInfoArray out;
        EXPECT_EQ(c.count, SocketAddrInfoUtil::appendDnsAnswers(&out, c.family, SOCK_STREAM, 0, 25, answers));
        ASSERT_EQ(c.count, out.size());
        for (uint32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(c.families[i], out.at(i).family) << "family " << c.family << " record " << i;
    }
    SocketAddrInfoArray out;
    SocketAddrInfoUtil::appendDnsAnswers(&out, AF_INET, SOCK_STREAM, 0, 25, answers);
    // The IPv4 bytes at offset 4 confirm that the two kept records stay in answer order.
    EXPECT_EQ(0, std::memcmp(out.at(0).address + 4, V4, 4));
    EXPECT_EQ(0, std::memcmp(out.at(1).address + 4, second, 4));
    // An empty answer list appends nothing and returns 0.
    EXPECT_EQ(0u, SocketAddrInfoUtil::appendDnsAnswers(&out, 0, SOCK_STREAM, 0, 25, DnsResourceRecordL()));
}

TEST(SocketAddrInfoArray, NinthRecordMovesEverythingToTheHeapInOrder)
{
    SocketAddrInfoArray array;
    EXPECT_TRUE(array.isInner());
    // The first eight records fit inline; appending the ninth (i = 8) moves them all to the heap.
    for (uint8_t i = 0; i < 9; ++i) {
        const uint8_t addr[4] = {10, 0, 0, i};
        SocketAddrInfo info;
        ASSERT_TRUE(SocketAddrInfoUtil::makeAddrInfo(&info, 0, SOCK_STREAM, 0, i, cbytes(addr, 4)));
        array.append(info);
        EXPECT_EQ(i < 8, array.isInner()) << static_cast<int>(i);
    }
    ASSERT_EQ(9u, array.size());
    EXPECT_GE(array.getCapacity(), 9u);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(i, array.at(i).address[7]);
    const uint32_t capacity = array.getCapacity();
    array.clear();
    EXPECT_EQ(0u, array.size());
    // clear empties the array but keeps its capacity, so the heap storage stays.
    EXPECT_EQ(capacity, array.getCapacity());
    EXPECT_THROW(array.at(0), orrin::exception);

    // Asking for 20 up front goes straight to heap storage.
    SocketAddrInfoArray big(20);
    EXPECT_FALSE(big.isInner());
    EXPECT_GE(big.getCapacity(), 20u);
}
