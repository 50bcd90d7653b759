/*
 * Tests DnsQuestionRecord encoding and decoding at an offset in a message. The buffer forms return
 * the offset just past the record, or 0 when the name is invalid or the bytes run past the given
 * room. The Bytes form appends, compressing the name against earlier names, and throws
 * MALFORMED_DATA on a bad name without appending anything.
 */
#include "orrin_dns_question_record.h"

#include "dns_test_support.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

namespace {

using dnstest::message;
using dnstest::toHex;
using orrin::DnsQuestionRecord;

TEST(DnsQuestionRecord, BuildsIntoABufferWithinTheRoom)
{
    std::vector<uint8_t> msg = message(1, 0, 0, 0, "");
    msg.resize(64);
    DnsQuestionRecord root;
    // A default question has the root name, type 255 and class 1.
    EXPECT_EQ(root.getType(), 255);
    EXPECT_EQ(root.getClass(), 1);
    // 12 + 1 root byte + 4 for type and class = 17.
    EXPECT_EQ(root.build(msg.data(), 64, 12), 17u);
    EXPECT_EQ(toHex(msg.data() + 12, 5), "0000ff0001");

    const DnsQuestionRecord question("one.two.three", 1, 1);
    EXPECT_EQ(question.build(msg.data(), 64, 12), 31u);
    EXPECT_EQ(toHex(msg.data() + 12, 19), "036f6e650374776f057468726565000001" "0001");
    // The name fits, its type and class do not.
    EXPECT_EQ(question.build(msg.data(), 30, 12), 0u);
    // Room 26 cuts the name itself, which ends at 27.
    EXPECT_EQ(question.build(msg.data(), 26, 12), 0u);
    // An empty label between the dots makes the name invalid.
    EXPECT_EQ(DnsQuestionRecord("a..b", 1, 1).build(msg.data(), 64, 12), 0u);
}

TEST(DnsQuestionRecord, ParsesNameTypeAndClass)
{
    const std::vector<uint8_t> msg = message(1, 0, 0, 0, "036f6e650374776f05746872656500 001c 0003");
    DnsQuestionRecord question;
    EXPECT_EQ(question.parse(msg.data(), static_cast<uint32_t>(msg.size()), 12), 31u);
    EXPECT_STREQ(question.getName().c_str(), "one.two.three");
    EXPECT_EQ(question.getType(), 28);
    EXPECT_EQ(question.getClass(), 3);

    // Ends right after the name, or with a partial type and class.
    EXPECT_EQ(question.parse(msg.data(), 27, 12), 0u);
    EXPECT_EQ(question.parse(msg.data(), 30, 12), 0u);
    EXPECT_EQ(question.parse(nullptr, 31, 12), 0u);
}

TEST(DnsQuestionRecord, AppendsToBytesAndRaisesForBadNames)
{
    const std::vector<uint8_t> head = message(2, 0, 0, 0, "");
    orrin::Bytes msg(head.data(), 12);
    DnsQuestionRecord question("example.org", 16, 1);
    question.build(msg);
    question.setType(1);
    // The second build finds the name already at offset 12 and writes the pointer c00c in its
    // place.
    question.build(msg);
    EXPECT_EQ(toHex(msg.data() + 12, msg.length() - 12),
              "076578616d706c65036f726700" "00100001" "c00c00010001");

    question.setName(std::string(64, 'x').c_str());
    const uint32_t before = msg.length();
    try {
        question.build(msg);
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::MALFORMED_DATA);
    }
    // The failed build leaves the message length unchanged.
    EXPECT_EQ(msg.length(), before);
}

} // namespace
