/*
 * Tests how DnsPacket builds and parses whole DNS messages. Building appends into Bytes or writes
 * into a caller's buffer, dropping whole records that do not fit the room. In these tests flags 1
 * and 5 cap the room at 512 bytes and BUILD_TCP caps it at 65535, and a cut sets TC while the
 * header counts keep the full list sizes. Flags 4 to 6 compare header counts with the lists and
 * set RCODE 1 when they disagree. Parsing succeeds only when the bytes hold exactly the records
 * the counts announce, and each list is capped at 65535 entries.
 */
#include "orrin_dns_packet.h"

#include "dns_test_support.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dnstest::fromHex;
using dnstest::message;
using dnstest::toHex;
using orrin::Bytes;
using orrin::DnsPacket;
using orrin::DnsQuestionRecord;
using orrin::DnsResourceRecord;
using orrin::DnsResourceRecordL;

// Runs f and returns the text of the orrin::exception it throws, storing the code when asked;
// other exception types pass through, and "(no exception)" makes any comparison with expected text
// fail.
std::string raisedMessage(const std::function<void()>& f, uint32_t* code = nullptr)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        if (code != nullptr)
            *code = static_cast<uint32_t>(e.getCode());
        return e.what();
    }
    return "(no exception)";
}

// Every record compresses its owner to a 2-byte pointer, so each one takes 16 bytes on the wire: 2
// + 10 fixed bytes + 4 address bytes.
DnsResourceRecordL aRecords(const char* owner, int count)
{
    DnsResourceRecordL records;
    for (int i = 0; i < count; ++i) {
        DnsResourceRecord record;
        record.setName(owner);
        record.setTtl(3600);
        // The two low bytes of i keep addresses distinct up to 65535; at 65536 the casts wrap back
        // to 0.
        const uint8_t addr[4] = {10, 0, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
        record.setResourceAddr(Bytes(addr, 4));
        records.add(record);
    }
    return records;
}

TEST(DnsPacket, BuildsAQueryWithoutLimit)
{
    DnsPacket packet;
    packet.setId(0x0102);
    packet.addQuestion(DnsQuestionRecord("one.two.three", 1, 1));
    const Bytes wire = packet.build();
    // 12 header bytes + 15 for the name (three labels with length bytes plus the root byte) + 4
    // for type and class = 31.
    EXPECT_EQ(wire.length(), 31u);
    EXPECT_EQ(toHex(wire), "010200000001000000000000" "036f6e650374776f05746872656500" "00010001");
}

TEST(DnsPacket, TruncatesWithTcAtTheRoomOfUdp)
{
    DnsPacket packet;
    packet.setId(7);
    packet.setFlags(0x8400);
    packet.addQuestion(DnsQuestionRecord("example.org", 1, 1));
    packet.setAnswers(aRecords("example.org", 40)); // 29 + 40 * 16 bytes

    // (512 - 29) / 16 = 30.2, so both flag values keep 30 of the 40 answers, ending at 509.
    for (uint32_t flags : {1u, 5u}) {
        const Bytes wire = packet.build(flags);
        ASSERT_LE(wire.length(), 512u);
        EXPECT_EQ(wire.length(), 29u + 30u * 16u);
        orrin::DnsHeader header;
        header.parse(wire);
        // TC (0x0200) is ORed onto 0x8400 in the output only, while ANCOUNT still says 40.
        EXPECT_EQ(header.getFlags(), 0x8600) << flags;
        EXPECT_EQ(header.getAncount(), 40);
        // The cut message holds 30 whole records, then parsing stops.
        DnsPacket parsed;
        // parse returns false because the header announces 40 answers and only 30 follow.
        EXPECT_FALSE(parsed.parse(wire));
        EXPECT_EQ(parsed.getAnswers().size(), 30u);
    }
    // The packet itself keeps its flags.
    EXPECT_EQ(packet.getFlags(), 0x8400);

    std::vector<uint8_t> buffer(600);
    // 29 + 30 * 16: the 512 cap still applies in a 600-byte buffer; room 300 gives (300 - 29) / 16
    // = 16, and flag 0 with room 600 gives 35.
    EXPECT_EQ(packet.build(1, buffer.data(), 600), 29u + 30u * 16u);
    EXPECT_EQ(packet.build(1, buffer.data(), 300), 29u + 16u * 16u);
    EXPECT_EQ(packet.build(0, buffer.data(), 600), 29u + 35u * 16u);
    // A null buffer, or room below the 12-byte header, yields 0; room 12 holds the header with TC
    // set and the full counts.
    EXPECT_EQ(packet.build(0, nullptr, 600), 0u);
    EXPECT_EQ(packet.build(0, buffer.data(), 11), 0u);
    EXPECT_EQ(packet.build(0, buffer.data(), 12), 12u);
    EXPECT_EQ(toHex(buffer.data(), 12), "0007860000010028" "00000000");
}

TEST(DnsPacket, TcpRoomIsWhatTheLengthPrefixCanCarry)
{
    DnsPacket packet;
    packet.addQuestion(DnsQuestionRecord("a.b", 1, 1));
    // 21 bytes, then records of 16 bytes: 4094 fill 65525, one more does not.
    packet.setAnswers(aRecords("a.b", 4095));
    // The question is 12 + 5 + 4 = 21 bytes, and (65535 - 21) / 16 = 4094.6 leaves 4094 answers.
    const Bytes tcp = packet.build(DnsPacket::BUILD_TCP);
    EXPECT_EQ(tcp.length(), 21u + 4094u * 16u);
    EXPECT_LE(tcp.length(), 65535u);
    // Byte 2 is the high byte of the flags, and 0x02 there is TC.
    EXPECT_EQ(tcp.data()[2] & 0x02, 0x02);

    std::vector<uint8_t> buffer(70000);
    EXPECT_EQ(packet.build(DnsPacket::BUILD_TCP, buffer.data(), 70000), 21u + 4094u * 16u);
    const Bytes unlimited = packet.build();
    // Without a limit all 4095 records are written, 65541 bytes, past what a 16-bit TCP length
    // prefix can carry.
    EXPECT_EQ(unlimited.length(), 21u + 4095u * 16u);
}

TEST(DnsPacket, ABadNameTruncatesInABufferAndRaisesWithoutLimit)
{
    DnsPacket packet;
    // A 64-character label is over the 63-byte label limit, so the name cannot be encoded.
    packet.addQuestion(DnsQuestionRecord(std::string(64, 'q').c_str(), 1, 1));
    uint8_t buffer[512];
    // With a buffer the question is dropped and only the header with TC is written; without a
    // limit the same name throws MALFORMED_DATA.
    EXPECT_EQ(packet.build(1, buffer, sizeof(buffer)), 12u);
    EXPECT_EQ(buffer[2] & 0x02, 0x02);
    uint32_t code = 0;
    EXPECT_EQ(raisedMessage([&] { packet.build(); }, &code), "Invalid FQDN: '" + std::string(64, 'q') + "'");
    EXPECT_EQ(code, orrin::ErrorCode::MALFORMED_DATA);
}

TEST(DnsPacket, CountCheckSetsRcodeOnlyWhenListsAndCountsDisagree)
{
    const std::vector<uint8_t> wire =
        message(1, 1, 0, 0, "0161000001 0001 c00c 0001 0001 00000e10 0004 c0000201");
    DnsPacket packet;
    ASSERT_TRUE(packet.parse(wire.data(), static_cast<uint32_t>(wire.size())));
    for (uint32_t flags : {4u, 5u, 6u}) {
        // Flags 4, 5 and 6 all rebuild the parsed bytes unchanged, the c00c pointer included.
        const Bytes again = packet.build(flags);
        EXPECT_EQ(toHex(again), toHex(wire.data(), wire.size())) << flags;
    }

    // A header saying two answers over a list of one: RCODE 1 with the
    // check, nothing without it.
    DnsPacket mismatch;
    mismatch.setFlags(0x8403);
    const std::vector<uint8_t> twoAnswers = message(0, 2, 0, 0, "");
    ASSERT_FALSE(mismatch.parse(twoAnswers.data(), static_cast<uint32_t>(twoAnswers.size())));
    // The failed parse still took the header, replacing 0x8403, so without the check RCODE is 0;
    // with it, ANCOUNT 2 against an empty list gives RCODE 1.
    EXPECT_EQ(mismatch.build(0).data()[3], 0x00);
    EXPECT_EQ(mismatch.build(4).data()[3] & 0x0F, 1);
    EXPECT_EQ(mismatch.build(5).data()[3] & 0x0F, 1);
    // Taking TC over from the header also skips the check.
    mismatch.setFlags(0x0200);
    EXPECT_EQ(mismatch.build(4).data()[3] & 0x0F, 0);
}

TEST(DnsPacket, ParseAcceptsOnlyWholeMessages)
{
    const std::string answer = "c00c 0001 0001 00000e10 0004 c0000201";
    const std::vector<uint8_t> whole = message(1, 1, 0, 0, "0161000001 0001" + answer);
    DnsPacket packet;
    EXPECT_TRUE(packet.parse(whole.data(), static_cast<uint32_t>(whole.size())));
    EXPECT_EQ(packet.getQuestions().size(), 1u);
    EXPECT_EQ(packet.getAnswers().size(), 1u);
    EXPECT_EQ(packet.getId(), 0x1234);

    const std::vector<uint8_t> trailing = message(1, 1, 0, 0, "0161000001 0001" + answer + "0000");
    EXPECT_FALSE(packet.parse(trailing.data(), static_cast<uint32_t>(trailing.size())));
    // Trailing bytes fail the parse, yet the records read before them remain.
    EXPECT_EQ(packet.getAnswers().size(), 1u);

    const std::vector<uint8_t> missing = message(1, 2, 0, 0, "0161000001 0001" + answer);
    EXPECT_FALSE(packet.parse(missing.data(), static_cast<uint32_t>(missing.size())));
    EXPECT_EQ(packet.getAnswers().size(), 1u);
    EXPECT_EQ(packet.getHeader().getAncount(), 2);

    // Eleven bytes cannot hold a header: the lists are cleared but the header keeps ANCOUNT 2 from
    // the previous parse.
    EXPECT_FALSE(packet.parse(whole.data(), 11));
    EXPECT_TRUE(packet.getAnswers().empty());
    EXPECT_EQ(packet.getHeader().getAncount(), 2);
    EXPECT_FALSE(packet.parse(nullptr, 100));
}

TEST(DnsPacket, ListsHoldAtMost65535Entries)
{
    DnsPacket packet;
    uint32_t code = 0;
    // The limit is 65535 because the header counts are 16 bits; a refused list leaves the old one
    // in place.
    EXPECT_EQ(raisedMessage([&] { packet.setAnswers(aRecords("a", 65536)); }, &code),
              "Too many answer records: size=65536.");
    EXPECT_EQ(code, orrin::ErrorCode::TOO_MANY);
    EXPECT_TRUE(packet.getAnswers().empty());
    packet.setAnswers(aRecords("a", 65535));
    EXPECT_EQ(packet.getHeader().getAncount(), 65535);
    EXPECT_EQ(raisedMessage([&] { packet.setAuthorities(aRecords("a", 65536)); }),
              "Too many authority records: size=65536.");
    EXPECT_EQ(raisedMessage([&] { packet.setAdditionals(aRecords("a", 65536)); }),
              "Too many additional records: size=65536.");

    orrin::DnsQuestionRecordL questions;
    for (int i = 0; i < 65535; ++i)
        questions.add(DnsQuestionRecord("q", 1, 1));
    packet.setQuestions(questions);
    // Adding to a full list reports the size before the add, 65535.
    EXPECT_EQ(raisedMessage([&] { packet.addQuestion(DnsQuestionRecord("q", 1, 1)); }),
              "Too many question records: size=65535.");
    questions.add(DnsQuestionRecord("q", 1, 1));
    EXPECT_EQ(raisedMessage([&] { packet.setQuestions(questions); }), "Too many question records: size=65536.");
    EXPECT_EQ(packet.getQuestions().size(), 65535u);

    // The copy is taken before clear, so its answers staying at 65535 shows the two packets do not
    // share lists.
    DnsPacket copy(packet);
    packet.clear();
    EXPECT_EQ(packet.getHeader().getQdcount(), 0);
    EXPECT_TRUE(packet.getAnswers().empty());
    EXPECT_EQ(copy.getAnswers().size(), 65535u);
}

} // namespace
