/*
 * Exercises the DNS name helpers on hand-built messages. readName and skipName must agree on where
 * a name ends. writeName must compress against names already written. findCompressionTarget must
 * search only the counted sections of the written part. classifyName must report a name's dotted
 * shape as bits. Each message is built by message from four section counts and a hex body that
 * starts at offset 12, so every offset below is at least 12. In every case a result of 0 means the
 * input was refused; any other result is the offset just past the name.
 */
#include "orrin_dns_util.h"

#include "dns_test_support.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dnstest::cs;
using dnstest::fromHex;
using dnstest::message;
using dnstest::toHex;
using orrin::DnsUtil;
using orrin::String;

// One read case. body is placed at offset 12, offset is where reading starts, result is the
// expected end offset (0 when refused), and text is the expected dotted form, or null when the
// read must fail.
struct ReadCase {
    const char* what;
    const char* body;
    uint32_t offset;
    uint32_t result;
    const char* text;
};

TEST(DnsUtil, ReadsNamesByTheWireRules)
{
    // Results are end offsets in the whole message, not lengths: the 15-byte plain body at 12 ends
    // at 27. After a pointer, reading ends just past the pointer's own two bytes, as in 17 + 4 + 2
    // = 23, because the jump goes backwards. The refused pointer cases show that a target must lie
    // at or after 12 and strictly before the name being read. Pointing at the pointer itself,
    // forward, or at the name's own first byte all give 0.
    const ReadCase cases[] = {
        {"plain labels", "036f6e650374776f05746872656500", 12, 27, "one.two.three"},
        {"root", "00", 12, 13, ""},
        {"pointer to an earlier name", "0361626300 03787878c00c", 17, 23, "xxx.abc"},
        {"pointer to a pointer", "0361626300 c00c c011", 19, 21, "abc"},
        {"pointer to a lone zero byte keeps the dot", "00 03616263c00c", 13, 19, "abc."},
        {"dot inside a label stays unescaped", "03612e6200", 12, 17, "a.b"},
        {"pointer to itself", "c00c", 12, 0, nullptr},
        {"pointer to a later offset", "c00e00", 12, 0, nullptr},
        {"pointer to the first byte of its own name", "03616263c00c", 12, 0, nullptr},
        {"pointer into the header", "c005", 12, 0, nullptr},
        {"pointer cut off", "03616263c0", 12, 0, nullptr},
        {"label cut off", "0561626364", 12, 0, nullptr},
        {"terminator missing", "03616263", 12, 0, nullptr},
        {"offset in the header", "00", 11, 0, nullptr},
        {"offset past the end", "00", 13, 0, nullptr},
    };
    // Both functions run on the same message, so any disagreement between reader and skipper shows
    // up on the same case. The text is checked only on success.
    for (const ReadCase& c : cases) {
        const std::vector<uint8_t> msg = message(0, 0, 0, 0, c.body);
        String out;
        EXPECT_EQ(DnsUtil::readName(out, msg.data(), static_cast<uint32_t>(msg.size()), c.offset), c.result)
            << c.what;
        EXPECT_EQ(DnsUtil::skipName(msg.data(), static_cast<uint32_t>(msg.size()), c.offset), c.result) << c.what;
        if (c.text != nullptr) {
            EXPECT_STREQ(out.c_str(), c.text) << c.what;
        }
    }

    // Lengths 64 to 191 are label lengths when reading.
    const std::vector<uint8_t> msg = message(0, 0, 0, 0, "40" + std::string(128, '6') + "00");
    String out;
    // The 128 hex digits make 64 label bytes, so 1 length byte + 64 + the terminator = 66, and
    // reading ends at 12 + 66 = 78.
    EXPECT_EQ(DnsUtil::readName(out, msg.data(), static_cast<uint32_t>(msg.size()), 12), 12u + 66u);
    EXPECT_EQ(out.length(), 64u);

    String none;
    // A null message is refused even though the stated length and offset would otherwise be in
    // range.
    EXPECT_EQ(DnsUtil::readName(none, nullptr, 100, 12), 0u);
}

// Labels of the given lengths, each filled with its own letter.
std::string wireLabels(const std::vector<int>& lengths)
{
    std::string hex;
    char letter = 'a';
    for (int n : lengths) {
        // The length byte is hex-encoded from a one-character string holding the raw value, which
        // suits the 61 to 63 used by callers.
        hex += toHex(reinterpret_cast<const uint8_t*>(std::string(1, static_cast<char>(n)).data()), 1);
        hex += toHex(reinterpret_cast<const uint8_t*>(std::string(n, letter).data()), n);
        // Each label gets the next letter, so neighbouring labels never match each other.
        ++letter;
    }
    return hex;
}

TEST(DnsUtil, NamesAreAtMost255Octets)
{
    // 64 * 3 + 62 + 1 = 255 octets: the longest name.
    const std::vector<uint8_t> longest = message(0, 0, 0, 0, wireLabels({63, 63, 63, 61}) + "00");
    String out;
    EXPECT_EQ(DnsUtil::readName(out, longest.data(), static_cast<uint32_t>(longest.size()), 12),
              static_cast<uint32_t>(longest.size()));
    // 253 characters of text: label bytes 63 * 3 + 61 = 250, plus three dots.
    EXPECT_EQ(out.length(), 253u);

    // One more label byte makes 256 octets on the wire, which is refused.
    const std::vector<uint8_t> tooLong = message(0, 0, 0, 0, wireLabels({63, 63, 63, 62}) + "00");
    EXPECT_EQ(DnsUtil::skipName(tooLong.data(), static_cast<uint32_t>(tooLong.size()), 12), 0u);

    // Short pieces chained by pointers count as the whole name they spell.
    std::string body = wireLabels({63}) + "00";             // at 12, 65 bytes
    body += wireLabels({63}) + "c00c";                       // at 77
    body += wireLabels({63}) + "c04d";                       // at 143
    const uint32_t fourth = 12 + 65 + 66 + 66;               // 209
    // The fourth piece is 62 bytes of label plus a pointer back to the piece at 143. The chain
    // spells 62 + 64 + 64 + 64 + 1 = 255 octets, so it is accepted, and skipping ends 64 bytes on,
    // just past its own pointer.
    const std::vector<uint8_t> chained61 = message(0, 0, 0, 0, body + wireLabels({61}) + "c08f");
    EXPECT_EQ(DnsUtil::skipName(chained61.data(), static_cast<uint32_t>(chained61.size()), fourth), fourth + 64u);
    // With a 62-byte label the chain reaches 256 octets and is refused, even though each piece
    // alone is short.
    const std::vector<uint8_t> chained62 = message(0, 0, 0, 0, body + wireLabels({62}) + "c08f");
    EXPECT_EQ(DnsUtil::skipName(chained62.data(), static_cast<uint32_t>(chained62.size()), fourth), 0u);

    // Writing: 253 bytes of text fit, 254 do not, in either form.
    std::string text = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
                       std::string(61, 'd');
    // 600 bytes of room, so only the name length can cause a refusal here.
    uint8_t buffer[600] = {};
    // The 253 text bytes become 255 wire octets: each dot becomes a length byte, plus a leading
    // length byte and the terminator.
    EXPECT_EQ(DnsUtil::writeName(buffer, sizeof(buffer), 12, cs(text)), 12u + 255u);
    // A trailing dot names the same absolute name, so the output is identical.
    EXPECT_EQ(DnsUtil::writeName(buffer, sizeof(buffer), 12, cs(text + ".")), 12u + 255u);
    // A 254th character gives 256 octets, so the call returns 0.
    EXPECT_EQ(DnsUtil::writeName(buffer, sizeof(buffer), 12, cs(text + "d")), 0u);
    orrin::Bytes msg(buffer, 12);
    // The Bytes overload reports the same refusal by throwing, and the length check that follows
    // shows nothing partial was appended.
    EXPECT_THROW(DnsUtil::writeName(msg, cs(text + "d")), orrin::exception);
    EXPECT_EQ(msg.length(), 12u);
}

TEST(DnsUtil, PointerChainsAreBounded)
{
    // A root at 12, then pointers each pointing to the one before.
    std::string body = "00";
    for (int i = 0; i < 140; ++i) {
        // Entry i sits at 13 + 2i. Entry 0 points at the root at 12, and each later entry points
        // at entry i - 1; for example, entry 2 at 17 points at 15.
        const uint32_t target = 12 + (i == 0 ? 0 : 1 + 2 * (i - 1));
        // The high byte carries the pointer marker 0xC0 with the top offset bits. Targets stay
        // below 290, so at most the lowest bit of that part is set.
        const uint8_t ptr[2] = {static_cast<uint8_t>(0xC0 | (target >> 8)), static_cast<uint8_t>(target)};
        body += toHex(ptr, 2);
    }
    const std::vector<uint8_t> msg = message(0, 0, 0, 0, body);
    const uint32_t len = static_cast<uint32_t>(msg.size());
    // Entry 127 at 267 reaches the root after 128 pointer hops, which is accepted. Entry 128 at
    // 269 needs 129 hops and is refused.
    const uint32_t hop128 = 13 + 2 * 127;
    EXPECT_EQ(DnsUtil::skipName(msg.data(), len, hop128), hop128 + 2);
    EXPECT_EQ(DnsUtil::skipName(msg.data(), len, hop128 + 2), 0u);
}

// A message holding one question one.two.three (type 1, class 1) at 12.
std::vector<uint8_t> oneTwoThree(size_t room)
{
    std::vector<uint8_t> msg = message(1, 0, 0, 0, "036f6e650374776f05746872656500 0001 0001");
    // Zero padding gives writeName room. The question ends at 12 + 15 + 4 = 31, which is where
    // every write below starts.
    msg.resize(room);
    return msg;
}

struct WriteCase {
    const char* name;
    const char* wire;
};

TEST(DnsUtil, WritesNamesCompressedAgainstEarlierOnes)
{
    // The expected wire is what follows offset 31. A full match becomes a bare pointer to 12. A
    // matching suffix keeps its leading labels and points into one.two.three, whose suffix
    // two.three is at 16 and three at 20. Matching ignores letter case. three.two and one.two are
    // written in full because only trailing runs of the earlier name are reused. An empty name and
    // a lone dot both give the root.
    const WriteCase cases[] = {
        {"one.two.three", "c00c"},
        {"six.two.three", "03736978c010"},
        {"one.two", "036f6e650374776f00"},
        {"ONE.TWO.THREE", "c00c"},
        {"x.three.", "0178c014"},
        {"three.two", "0574687265650374776f00"},
        {"", "00"},
        {".", "00"},
    };
    for (const WriteCase& c : cases) {
        std::vector<uint8_t> msg = oneTwoThree(100);
        const uint32_t end = DnsUtil::writeName(msg.data(), 100, 31, cs(c.name));
        // Asserted so that end - 31 cannot wrap.
        ASSERT_NE(end, 0u) << c.name;
        EXPECT_EQ(toHex(msg.data() + 31, end - 31), c.wire) << c.name;
    }

    // A later name reads with the letter case of the earlier one.
    std::vector<uint8_t> msg = oneTwoThree(100);
    const uint32_t end = DnsUtil::writeName(msg.data(), 100, 31, cs("ONE.TWO.THREE"));
    String out;
    // Passing end as the message length keeps the read inside what was written. The pointer
    // resolves to the earlier lower-case spelling.
    EXPECT_EQ(DnsUtil::readName(out, msg.data(), end, 31), end);
    EXPECT_STREQ(out.c_str(), "one.two.three");
}

TEST(DnsUtil, RefusesNamesItCannotWrite)
{
    // An empty label anywhere is refused, even though "" and "." alone are accepted as the root.
    const char* invalid[] = {"a..b", ".a", "a.b..", ".."};
    for (const char* name : invalid) {
        std::vector<uint8_t> msg = oneTwoThree(100);
        EXPECT_EQ(DnsUtil::writeName(msg.data(), 100, 31, cs(name)), 0u) << name;
    }
    const std::string label64(64, 'x');
    std::vector<uint8_t> msg = oneTwoThree(200);
    EXPECT_EQ(DnsUtil::writeName(msg.data(), 200, 31, cs(label64 + ".com")), 0u);
    // One 63-byte label plus com needs 1 + 63 + 1 + 3 + 1 = 69 bytes: 64 + 5 past 31.
    EXPECT_EQ(DnsUtil::writeName(msg.data(), 200, 31, cs(std::string(63, 'x') + ".com")), 31u + 64u + 5u);

    // Room, header and buffer checks.
    EXPECT_EQ(DnsUtil::writeName(msg.data(), 38, 31, cs("abcdefg")), 0u);
    EXPECT_EQ(DnsUtil::writeName(msg.data(), 39, 31, cs("abcdefg")), 0u);
    EXPECT_EQ(DnsUtil::writeName(msg.data(), 40, 31, cs("abcdefg")), 40u);
    // Even compressed to a 2-byte pointer, the name needs up to 33, and 32 is one byte short.
    EXPECT_EQ(DnsUtil::writeName(msg.data(), 32, 31, cs("one.two.three")), 0u);
    EXPECT_EQ(DnsUtil::writeName(msg.data(), 33, 31, cs("one.two.three")), 33u);
    // Offset 11 lies inside the header.
    EXPECT_EQ(DnsUtil::writeName(msg.data(), 200, 11, cs("a")), 0u);
    // A message length of 11 is shorter than the header, so the call is refused whatever the
    // offset.
    EXPECT_EQ(DnsUtil::writeName(msg.data(), 11, 5, cs("a")), 0u);
    EXPECT_EQ(DnsUtil::writeName(nullptr, 200, 31, cs("a")), 0u);

    // The first 31 bytes hold the question, so later writes can compress against it.
    orrin::Bytes bytes(msg.data(), 31);
    try {
        DnsUtil::writeName(bytes, cs(label64 + ".com"));
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::MALFORMED_DATA);
        EXPECT_EQ(std::string(e.what()), "Invalid FQDN: '" + label64 + ".com'");
    }
    // The failed write left the length at 31.
    EXPECT_EQ(bytes.length(), 31u);
    // After the throw, the same object still compresses normally and writes at 31.
    DnsUtil::writeName(bytes, cs("six.two.three"));
    EXPECT_EQ(toHex(bytes.data() + 31, bytes.length() - 31), "03736978c010");
}

TEST(DnsUtil, SearchesQuestionsOwnerNamesAndDataInHeaderOrder)
{
    // Question a.b, then an answer www.x.org CNAME mail.example.com.
    const std::string question = "01610162 00 0001 0001";                  // at 12, 9 bytes
    const std::string owner = "03777777 0178 036f7267 00";                 // at 21, 11 bytes
    const std::string fixed = "0005 0001 00000e10 0012";                   // 10 bytes, rdlength 18
    const std::string data = "046d61696c 076578616d706c65 03636f6d 00"; // at 42, 18 bytes
    std::vector<uint8_t> msg = message(1, 1, 0, 0, question + owner + fixed + data);
    const uint32_t written = static_cast<uint32_t>(msg.size());
    // 12 + 9 + 11 + 10 + 18 = 60.
    ASSERT_EQ(written, 60u);

    struct {
        const char* text;
        uint32_t target;
    } cases[] = {
        {"b", 14}, {"a.B", 12}, {"x.org", 25}, {"ORG", 27}, {"example.com", 47}, {"com", 55},
        {"mail.example.com.", 42}, {"example", 0}, {"www.x", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DnsUtil::findCompressionTarget(msg.data(), written, c.text, static_cast<uint32_t>(std::strlen(c.text))),
                  c.target)
            << c.text;

    // Only the written part is searched; without the answer counted its
    // names are not searched at all.
    EXPECT_EQ(DnsUtil::findCompressionTarget(msg.data(), 42, "com", 3), 0u);
    // Byte 7 is the low byte of the answer count. Zeroing it leaves the answer uncounted, so its
    // names are no longer searched.
    msg[7] = 0;
    EXPECT_EQ(DnsUtil::findCompressionTarget(msg.data(), written, "x.org", 5), 0u);
    // A written length of 11 is shorter than the header, so nothing is searched.
    EXPECT_EQ(DnsUtil::findCompressionTarget(msg.data(), 11, "a", 1), 0u);
}

TEST(DnsUtil, PointsOnlyIntoTheFirstKilobyte)
{
    // Five questions of 250 filler octets push the last one past 1023.
    std::string body;
    for (char letter : {'p', 'q', 'r', 's', 't'}) {
        std::string name;
        for (int i = 0; i < 4; ++i)
            name += "3d" + toHex(reinterpret_cast<const uint8_t*>(std::string(61, letter).data()), 61);
        body += name + "05" + toHex(reinterpret_cast<const uint8_t*>(std::string(5, letter).data()), 5) +
                "00 0001 0001";
    }
    const uint32_t farQuestion = static_cast<uint32_t>(12 + body.size() / 2);
    ASSERT_GT(farQuestion, 1023u);
    body += "03666172 0461776179 00 0001 0001"; // far.away
    std::vector<uint8_t> msg = message(6, 0, 0, 0, body);
    const uint32_t written = static_cast<uint32_t>(msg.size());
    // 64 spare bytes for the name written below.
    msg.resize(written + 64);
    // The earlier far.away at 1307 lies past 1023, so it is not offered as a target, and writeName
    // writes the name in full. The filler names at 12 + 248 are within range and do match.
    EXPECT_EQ(DnsUtil::findCompressionTarget(msg.data(), written, "far.away", 8), 0u);
    const uint32_t end = DnsUtil::writeName(msg.data(), written + 64, written, cs("far.away"));
    EXPECT_EQ(toHex(msg.data() + written, end - written), "036661720461776179" "00");
    // The filler names themselves are pointed to.
    EXPECT_EQ(DnsUtil::findCompressionTarget(msg.data(), written, "ppppp", 5), 12u + 248u);
}

TEST(DnsUtil, ClassifiesDottedNames)
{
    struct {
        const char* text;
        uint32_t bits;
    } cases[] = {
        {"", 0}, {".", 0}, {"a..b", 0}, {".a", 0}, {"a b", 0}, {"a\tb", 0}, {"host\r", 0},
        {"host", 2}, {"host.", 3}, {"a.b", 6}, {"a.b.", 7}, {"a.b.c", 6}, {"\xe3\x81\x82.jp", 6},
    };
    // As the cases show, bit 2 marks a usable name, bit 4 more than one label, and bit 1 a
    // trailing dot. Empty names, the root alone, empty labels and whitespace or control bytes give
    // 0. Bytes above 0x7F are accepted.
    for (const auto& c : cases)
        EXPECT_EQ(DnsUtil::classifyName(cs(c.text)), c.bits) << c.text;
    // Only an undotted single label counts as single-label; a trailing dot excludes it.
    EXPECT_TRUE(DnsUtil::isSingleLabelName(cs("host")));
    EXPECT_FALSE(DnsUtil::isSingleLabelName(cs("host.")));
    EXPECT_FALSE(DnsUtil::isSingleLabelName(cs("a.b")));
    // 13 characters of text give 15, matching the 15 wire bytes of one.two.three.
    EXPECT_EQ(DnsUtil::estimateNameSize(13), 15u);
}

} // namespace
