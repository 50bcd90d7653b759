// The parser against hostile input: mutated valid messages, name chains
// built to expand, and random names through compression and back.
#include "orrin_dns_packet.h"

#include "dns_canonical.h"
#include "dns_test_support.h"
#include "orrin_dns_util.h"
#include "orrin_endian_util.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using dnstest::fromHex;
using dnstest::message;
using orrin::Bytes;
using orrin::DnsPacket;
using orrin::DnsQuestionRecord;
using orrin::DnsResourceRecord;
using orrin::DnsResourceRecordL;
using orrin::DnsUtil;
using orrin::String;

// The longest name text a wire name can give: 255 octets less the final
// zero byte, a final dot kept after a pointer to a lone zero byte.
constexpr uint32_t MAX_NAME_TEXT = 254;

uint64_t nameBudget(uint32_t length)
{
    return static_cast<uint64_t>(length) * DnsPacket::NAME_TEXT_PER_BYTE + DnsPacket::NAME_TEXT_ALLOWANCE;
}

// Every name the packet holds, checked against the per-name limit; their
// total text.
uint64_t checkNames(const DnsPacket& packet)
{
    uint64_t total = 0;
    const auto count = [&](const String& name) {
        EXPECT_LE(name.length(), MAX_NAME_TEXT);
        total += name.length();
    };
    for (const DnsQuestionRecord& q : packet.getQuestions().getPayload())
        count(q.getName());
    for (const DnsResourceRecordL* list : {&packet.getAnswers(), &packet.getAuthorities(), &packet.getAdditionals()}) {
        for (const DnsResourceRecord& r : list->getPayload()) {
            count(r.getName());
            if (r.getResource() == nullptr)
                continue;
            switch (r.getResourceKind()) {
            case DnsResourceRecord::TYPE_CNAME: count(r.getResourceCname().getName()); break;
            case DnsResourceRecord::TYPE_PTR: count(r.getResourcePtr().getName()); break;
            case DnsResourceRecord::TYPE_SRV: count(r.getResourceSrv().getTarget()); break;
            case DnsResourceRecord::TYPE_SOA:
                count(r.getResourceSoa().getPrimaryServerName());
                count(r.getResourceSoa().getMailboxName());
                break;
            default: break;
            }
        }
    }
    return total;
}

size_t entries(const DnsPacket& p)
{
    return p.getQuestions().size() + p.getAnswers().size() + p.getAuthorities().size() + p.getAdditionals().size();
}

TEST(DnsPacketHostileInput, PointerFanOutCannotExpandBeyondTheBudget)
{
    // One question with the longest name, then as many CNAME records as
    // fit in 64 KiB, each owner and target a pointer to that name: 14 wire
    // bytes that would stand for 506 bytes of text.
    const std::string longest = "3f" + std::string(126, '6') + "3f" + std::string(126, '7') + "3f" +
                                std::string(126, '8') + "3d" + std::string(122, '9') + "00";
    const std::string record = "c00c 0005 0001 00000000 0002 c00c";
    const uint16_t count = static_cast<uint16_t>((65535 - 12 - 259) / 14);
    std::string body = longest + "0005 0001";
    for (uint16_t i = 0; i < count; ++i)
        body += record;
    const std::vector<uint8_t> wire = message(1, count, 0, 0, body);
    ASSERT_LE(wire.size(), 65535u);

    DnsPacket packet;
    EXPECT_FALSE(packet.parse(wire.data(), static_cast<uint32_t>(wire.size())));
    EXPECT_LT(packet.getAnswers().size(), count);
    EXPECT_LE(checkNames(packet), nameBudget(static_cast<uint32_t>(wire.size())));
    EXPECT_LT(checkNames(packet), 1024u * 1024u);

    // The same form with a hundred records stays within the bound.
    std::string small = longest + "0005 0001";
    for (int i = 0; i < 100; ++i)
        small += record;
    const std::vector<uint8_t> ordinary = message(1, 100, 0, 0, small);
    EXPECT_TRUE(packet.parse(ordinary.data(), static_cast<uint32_t>(ordinary.size())));
    EXPECT_EQ(packet.getAnswers().size(), 100u);
}

TEST(DnsPacketHostileInput, GrowingNameChainsStopAt255Octets)
{
    // Each owner name is one more label in front of a pointer to the one
    // before, so the n-th name is n + 1 labels long.
    std::string body = "0161 00 0001 0001";
    uint32_t previous = 12;
    uint32_t pos = 12 + 7;
    const int count = 200;
    for (int i = 0; i < count; ++i) {
        const uint8_t ptr[2] = {static_cast<uint8_t>(0xC0 | (previous >> 8)), static_cast<uint8_t>(previous)};
        body += "0162" + dnstest::toHex(ptr, 2) + "0001 0001 00000000 0000";
        previous = pos;
        pos += 4 + 10;
    }
    const std::vector<uint8_t> wire = message(1, count, 0, 0, body);
    DnsPacket packet;
    EXPECT_FALSE(packet.parse(wire.data(), static_cast<uint32_t>(wire.size())));
    // b. repeated in front of a: 2 octets a label, 127 labels at most.
    EXPECT_EQ(packet.getAnswers().size(), 126u);
    checkNames(packet);
}

std::vector<Bytes> seedMessages()
{
    std::vector<Bytes> seeds;
    DnsPacket p;
    p.setId(0x4242);
    p.setFlags(0x8580);
    p.addQuestion(DnsQuestionRecord("www.example.com", 1, 1));
    DnsResourceRecordL answers;
    DnsResourceRecord r;
    r.setName("www.example.com");
    r.setTtl(60);
    r.createResourceCname().setName("web.cdn.example.com");
    answers.add(r);
    r.setName("web.cdn.example.com");
    r.setResourceAddr(Bytes(fromHex("c0000201").data(), 4));
    answers.add(r);
    r.setResourceAddr(Bytes(fromHex("20010db8000000000000000000000001").data(), 16));
    answers.add(r);
    p.setAnswers(answers);
    DnsResourceRecordL authorities;
    r.setName("example.com");
    orrin::DnsSoaRdata& soa = r.createResourceSoa();
    soa.setPrimaryServerName("ns.example.com");
    soa.setMailboxName("admin.example.com");
    soa.setSerial(1);
    authorities.add(r);
    p.setAuthorities(authorities);
    DnsResourceRecordL additionals;
    r.setName("_x._tcp.example.com");
    r.createResourceSrv().setTarget("web.cdn.example.com");
    additionals.add(r);
    r.setName("example.com");
    orrin::DnsTxtRdata& txt = r.createResourceTxt();
    txt.addString("hello");
    txt.addString("");
    additionals.add(r);
    r.setName("1.2.0.192.in-addr.arpa");
    r.createResourcePtr().setName("www.example.com");
    additionals.add(r);
    r.setName("example.com");
    r.createResourceRaw().setData(Bytes(fromHex("000a c00c").data(), 4));
    r.setType(15);
    additionals.add(r);
    p.setAdditionals(additionals);
    seeds.push_back(p.build());
    seeds.push_back(p.build(DnsPacket::BUILD_UDP));

    DnsPacket q;
    q.setId(7);
    q.addQuestion(DnsQuestionRecord("a.b.c", 16, 1));
    q.addQuestion(DnsQuestionRecord("x.b.c", 28, 1));
    seeds.push_back(q.build());
    return seeds;
}

// One of several damages: a byte changed, a pointer planted, a cut, a count
// raised, a slice repeated or inserted.
void mutate(std::vector<uint8_t>& m, std::mt19937& rng)
{
    const auto pick = [&](size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    switch (pick(6)) {
    case 0:
        if (!m.empty())
            m[pick(m.size())] = static_cast<uint8_t>(rng());
        break;
    case 1:
        if (m.size() > 13) {
            const size_t at = 12 + pick(m.size() - 13);
            m[at] = static_cast<uint8_t>(0xC0 | (rng() & 0x03));
            m[at + 1] = static_cast<uint8_t>(rng());
        }
        break;
    case 2: m.resize(pick(m.size() + 1)); break;
    case 3:
        if (m.size() >= 12)
            orrin::EndianUtil::putBe16(m.data() + 4 + 2 * pick(4), static_cast<uint16_t>(rng()));
        break;
    case 4:
        if (!m.empty()) {
            const size_t from = pick(m.size());
            const size_t n = pick(std::min<size_t>(m.size() - from, 40) + 1);
            const std::vector<uint8_t> slice(m.begin() + static_cast<long>(from), m.begin() + static_cast<long>(from + n));
            m.insert(m.begin() + static_cast<long>(pick(m.size() + 1)), slice.begin(), slice.end());
        }
        break;
    default: {
        const size_t at = pick(m.size() + 1);
        m.insert(m.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
        break;
    }
    }
}

TEST(DnsPacketHostileInput, MutatedMessagesNeverBreakTheParser)
{
    std::mt19937 rng(20261212);
    const std::vector<Bytes> seeds = seedMessages();
    uint32_t accepted = 0;
    uint32_t rebuilt = 0;
    for (int iteration = 0; iteration < 20000; ++iteration) {
        const Bytes& seed = seeds[static_cast<size_t>(iteration) % seeds.size()];
        std::vector<uint8_t> m(seed.data(), seed.data() + seed.length());
        const int rounds = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < rounds; ++i)
            mutate(m, rng);
        const uint32_t length = static_cast<uint32_t>(m.size());
        // Copied into an exact-size heap block so that any read past the end
        // is an error the address sanitizer sees.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[length == 0 ? 1 : length]);
        std::copy(m.begin(), m.end(), exact.get());

        DnsPacket packet;
        const bool ok = packet.parse(exact.get(), length);
        ASSERT_LE(entries(packet), length / 5 + 1);
        ASSERT_LE(checkNames(packet), nameBudget(length));

        for (uint32_t offset = 12; offset < length; offset += 7) {
            String name;
            const uint32_t end = DnsUtil::readName(name, exact.get(), length, offset);
            ASSERT_LE(end, length);
            ASSERT_LE(name.length(), MAX_NAME_TEXT + 1);
        }

        // Calm builds stay within their room whatever the content.
        uint8_t udp[512];
        ASSERT_LE(packet.build(DnsPacket::BUILD_UDP | DnsPacket::BUILD_CHECK_COUNTS, udp, sizeof(udp)), 512u);
        if (!ok)
            continue;
        ++accepted;
        try {
            const Bytes again = packet.build();
            DnsPacket reparsed;
            ASSERT_TRUE(reparsed.parse(again)) << dnstest::toHex(exact.get(), length);
            ASSERT_EQ(entries(reparsed), entries(packet));
            ++rebuilt;
        } catch (const orrin::exception& e) {
            // Names read from the wire may hold labels this side never writes.
            ASSERT_TRUE(e.getCode() == orrin::ErrorCode::MALFORMED_DATA || e.getCode() == orrin::ErrorCode::TOO_MANY) << e.what();
        }
    }
    EXPECT_GT(accepted, 100u);
    EXPECT_GT(rebuilt, 100u);
}

std::string randomName(std::mt19937& rng)
{
    static const char alphabet[] = "abcXYZ09-_\x80\xfe";
    std::string name;
    const int labels = 1 + static_cast<int>(rng() % 5);
    for (int i = 0; i < labels; ++i) {
        // A small alphabet and short labels make shared suffixes common.
        const int n = (rng() % 8 == 0) ? 1 + static_cast<int>(rng() % 63) : 1 + static_cast<int>(rng() % 2);
        std::string label;
        for (int k = 0; k < n; ++k)
            label += alphabet[rng() % (sizeof(alphabet) - 1)];
        if (name.size() + label.size() + 1 > 253)
            break;
        name += (name.empty() ? "" : ".") + label;
    }
    return name;
}

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

TEST(DnsPacketHostileInput, RandomNamesSurviveCompression)
{
    std::mt19937 rng(1035);
    for (int round = 0; round < 40; ++round) {
        DnsPacket packet;
        std::vector<std::string> names;
        for (int i = 0; i < 60; ++i) {
            names.push_back(randomName(rng));
            packet.addQuestion(DnsQuestionRecord(String(names.back().data(), static_cast<uint32_t>(names.back().size())),
                                                 1, 1));
        }
        for (uint32_t flags : {0u, 2u}) {
            const Bytes wire = packet.build(flags);
            DnsPacket parsed;
            ASSERT_TRUE(parsed.parse(wire));
            size_t i = 0;
            for (const DnsQuestionRecord& q : parsed.getQuestions().getPayload()) {
                ASSERT_EQ(lower(dnstest::text(q.getName())), lower(names[i])) << i;
                ++i;
            }
        }
    }
}

} // namespace
