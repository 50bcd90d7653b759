/*
 * Drives PointerAsn1ParseContext, the cursor the typed parser reads through, over hand-written BER
 * hex blocks. Each block is wrapped in an Over that owns the octets, so the context's view stays
 * valid. The tests follow a header-then-value protocol: reading or peeking a tag and length caches
 * a header, enter steps into a constructed element, and leave checks that the element was used up
 * before going back a level. Cases cover definite and indefinite lengths, end-of-contents markers,
 * malformed headers, copies of whole TLVs and values, joined string and bit-string segments, the
 * nesting cap and null arguments, checking error codes and exact messages.
 */
#include "orrin_asn1_util.h"
#include "orrin_error_codes.h"
#include "orrin_pointer_asn1_parse_context.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using asn1_test::bytesOf;
using asn1_test::failureOf;
using asn1_test::hexOf;
using orrin::Asn1ParseContext;
using orrin::PointerAsn1ParseContext;
using orrin::ErrorCode::ASN1_MALFORMED;
using orrin::ErrorCode::MALFORMED_DATA;

// A context over its own copy of the octets.
struct Over {
    // block is declared before context, so it is built first and the context is made over octets
    // that already exist.
    explicit Over(const std::string& hex) : block(bytesOf(hex)), context(block) {}
    // Copies raw into block; the generated nesting inputs come this way because they are too large
    // to write as hex.
    explicit Over(const std::vector<uint8_t>& raw)
        : block(raw.data(), uint32_t(raw.size())), context(block)
    {
    }
    orrin::Bytes block;
    PointerAsn1ParseContext context;
};

TEST(Asn1ParseContext, IndefiniteSequenceEndsOnItsMarker)
{
    // An indefinite SEQUENCE holding INTEGER 5, closed by the 00 00 end-of-contents marker.
    Over in("30 80 02 01 05 00 00");
    // 0x20000010 is the tag32 this context reports for identifier octet 30, while the INTEGER
    // below reports a plain 2.
    EXPECT_EQ(in.context.readTag32AndLen(), 0x20000010u);
    EXPECT_EQ(in.context.getLength(), Asn1ParseContext::INDEFINITE);
    // enter returns 0 when stepping in from the top level.
    EXPECT_EQ(in.context.enter(), 0u);
    EXPECT_EQ(in.context.readTag32AndLen(), 2u);
    EXPECT_EQ(hexOf(in.context.readValue()), "05");
    // eoc is true because the next two octets are the marker.
    EXPECT_TRUE(in.context.eoc());
    // The marker is no header for the calm reads, and stays for leave.
    EXPECT_FALSE(in.context.readTagAndLenCalmly());
    EXPECT_FALSE(in.context.peekTagAndLenCalmly());
    // isEocTagAndLen answers about the header the calm peek cached, which is the marker; with no
    // cached header it would fail, as the empty case below shows.
    EXPECT_TRUE(in.context.isEocTagAndLen());
    // leave consumes the marker and returns the context to depth 0.
    in.context.leave();
    EXPECT_EQ(in.context.getDepth(), 0u);
    EXPECT_EQ(in.context.getConsumed(), 5u);
    // With the whole block behind it, the top level reports FETCH_END and zero octets left.
    EXPECT_EQ(in.context.fetchTagAndLen(), Asn1ParseContext::FETCH_END);
    EXPECT_EQ(in.context.getLeft(), 0u);
}

TEST(Asn1ParseContext, DefiniteElementHidesWhatFollowsIt)
{
    // A definite SEQUENCE of three octets covers only INTEGER 5, and INTEGER 7 follows it at the
    // top level.
    Over in("30 03 02 01 05 02 01 07");
    in.context.readTagAndLen();
    in.context.enter();
    in.context.readTagAndLen();
    in.context.readValue();
    // Inside the SEQUENCE, its end acts as the end of input: the next header is invisible, a
    // strict read fails as if the data were cut, and read returns 0.
    EXPECT_FALSE(in.context.peekTagAndLenCalmly());
    EXPECT_TRUE(in.context.eoc());
    EXPECT_EQ(failureOf([&] { in.context.readTagAndLen(); }).message, "ASN.1 tag field too short.");
    uint8_t octet;
    EXPECT_EQ(in.context.read(&octet, 1), 0u) << "read past the element's end";
    // The following INTEGER becomes readable only after leave.
    in.context.leave();
    EXPECT_EQ(in.context.readTag32AndLen(), 2u);
    EXPECT_EQ(hexOf(in.context.readValue()), "07");
}

TEST(Asn1ParseContext, LeavingEarlyOrEmptyIsRefused)
{
    // Length 4 covers the INTEGER and one extra 00, so an octet is still unused when leave is
    // called.
    Over early("30 04 02 01 05 00");
    early.context.readTagAndLen();
    early.context.enter();
    early.context.readTagAndLen();
    early.context.readValue();
    auto failure = failureOf([&] { early.context.leave(); });
    EXPECT_EQ(failure.code, ASN1_MALFORMED);
    EXPECT_EQ(failure.message, "Incomplete ASN.1");

    // An indefinite SEQUENCE whose next element is another INTEGER rather than the 00 00 marker.
    Over none("30 80 02 01 05 02 01 06");
    none.context.readTagAndLen();
    none.context.enter();
    none.context.readTagAndLen();
    none.context.readValue();
    EXPECT_EQ(failureOf([&] { none.context.leave(); }).message, "Incomplete ASN.1");

    // The data ends right after the INTEGER, so leave and eoc both look for the marker's header
    // and find no octets.
    Over cut("30 80 02 01 05");
    cut.context.readTagAndLen();
    cut.context.enter();
    cut.context.readTagAndLen();
    cut.context.readValue();
    EXPECT_EQ(failureOf([&] { cut.context.leave(); }).message, "ASN.1 tag field too short.");
    EXPECT_EQ(failureOf([&] { cut.context.eoc(); }).message, "ASN.1 tag field too short.");

    // At the top level there is no element to leave or end and no header has been read, hence the
    // different codes.
    Over empty("05 00");
    EXPECT_EQ(failureOf([&] { empty.context.leave(); }).code, orrin::ErrorCode::INDEX_OUT_OF_RANGE);
    EXPECT_EQ(failureOf([&] { empty.context.eoc(); }).code, orrin::ErrorCode::INDEX_OUT_OF_RANGE);
    EXPECT_EQ(failureOf([&] { empty.context.isEocTagAndLen(); }).message, "ASN.1 tag and length is not cached.");
}

TEST(Asn1ParseContext, MalformedHeaders)
{
    // Each block fails on its first (or only) header inside a definite
    // SEQUENCE of three octets, or at the top.
    const char* const cases[] = {
        "30 03 30 05 02 01",          // inner length above what is left of the outer one
        "84 FF FF FF FF",             // 0xFFFFFFFF is the indefinite mark, never a length
        "04 84 FF FF FF FF 00",       // the same after a tag
        "04 85 00 00 00 00 01 00",    // five length octets
        "04 FF",                      // reserved length form
        "04 82 01",                   // length octets cut
        "04 05 01 02",                // length beyond the block
        "1F 81",                      // identifier field cut
        "04",                         // no length octet
    };
    // Walks each block like a generic reader, entering constructed elements and reading primitive
    // values until something throws; every case must throw the same format error.
    for (const char* hex : cases) {
        Over in(hex);
        const auto failure = failureOf([&] {
            while (in.context.readTagAndLenCalmly())
                if (orrin::Asn1Util::isConstructed(in.context.getTagOctets()))
                    in.context.enter();
                else
                    in.context.readValue();
        });
        EXPECT_EQ(failure.code, ASN1_MALFORMED) << hex;
        EXPECT_EQ(failure.message, "Invalid ASN.1 format.") << hex;
    }
    // A long-form length with leading zero octets, 84 00 00 00 02, is still accepted and reads as
    // 2.
    Over longForm("04 84 00 00 00 02 AA BB");
    EXPECT_TRUE(longForm.context.readTagAndLenCalmly());
    EXPECT_EQ(longForm.context.getLength(), 2u);
    EXPECT_EQ(hexOf(longForm.context.readValue()), "AA BB");
}

TEST(Asn1ParseContext, IndefiniteChildIsHeldToItsDefiniteAncestor)
{
    // The inner indefinite SEQUENCE may only use the 4 octets left in the
    // outer one, so its marker and the INTEGER behind it are out of reach.
    Over in("30 06 30 80 02 01 05 00 00 02 01 09");
    in.context.readTagAndLen();
    in.context.enter();
    in.context.readTagAndLen();
    in.context.enter();
    EXPECT_EQ(in.context.readTag32AndLen(), 2u);
    in.context.readValue();
    EXPECT_EQ(failureOf([&] { in.context.eoc(); }).message, "ASN.1 tag field too short.");

    // Outer length 4 reaches only 30 80 02 01, so copying the inner TLV runs out before the
    // INTEGER's value or any marker.
    Over tlv("30 04 30 80 02 01 05 00 00");
    tlv.context.readTagAndLen();
    tlv.context.enter();
    EXPECT_EQ(failureOf([&] { tlv.context.readTlv(); }).code, ASN1_MALFORMED);
}

TEST(Asn1ParseContext, CopiesWholeTlvsAndValues)
{
    // The indefinite constructed OCTET STRING is 10 octets with its marker; readTlvAddToBytes
    // appends them unchanged and subtracts them from the budget, 100 to 90.
    Over tlv("24 80 04 01 AA 04 01 BB 00 00 05 00");
    orrin::Bytes out;
    uint32_t budget = 100;
    EXPECT_EQ(tlv.context.readTlvAddToBytes(out, &budget), 10u);
    EXPECT_EQ(hexOf(out), "24 80 04 01 AA 04 01 BB 00 00");
    EXPECT_EQ(budget, 90u);
    EXPECT_EQ(hexOf(tlv.context.readTlv()), "05 00");

    // readTlv copies a definite element whole, even when it holds an indefinite one.
    Over nested("30 09 31 80 02 01 01 00 00 05 00");
    EXPECT_EQ(hexOf(nested.context.readTlv()), "30 09 31 80 02 01 01 00 00 05 00");

    // For a primitive header with indefinite length, readValue here returns the rest of the block,
    // trailing 00 00 included.
    Over primitive("04 80 AA BB 00 00");
    primitive.context.readTagAndLen();
    EXPECT_EQ(hexOf(primitive.context.readValue()), "AA BB 00 00");

    // leave skips the NULL whose header was read but whose value was not, and counts that value as
    // read, so a later readValue is refused.
    Over left("30 80 05 00 00 00 05 00");
    left.context.readTagAndLen();
    left.context.enter();
    left.context.readTagAndLen();
    left.context.leave();
    EXPECT_EQ(failureOf([&] { left.context.readValue(); }).message, "ASN.1 value already read.");
    Over partly("04 03 AA BB CC");
    partly.context.readTagAndLen();
    // Octets skipped from a value are not returned again by readValue.
    partly.context.skip(1);
    EXPECT_EQ(hexOf(partly.context.readValue()), "BB CC");

    Over unterminated("04 80 AA 00 BB");
    unterminated.context.readTagAndLen();
    EXPECT_EQ(failureOf([&] { unterminated.context.readValue(); }).message, "ASN.1 value field too short.");

    // The SEQUENCE is 5 octets but the budget allows 4, so the copy is refused; a null budget
    // pointer is refused with its own code.
    Over small("30 03 02 01 05");
    orrin::Bytes into;
    uint32_t tight = 4;
    EXPECT_EQ(failureOf([&] { small.context.readTlvAddToBytes(into, &tight); }).message, "ASN.1 stream too short.");
    EXPECT_EQ(failureOf([&] { small.context.readTlvAddToBytes(into, nullptr); }).code,
              orrin::ErrorCode::ARGUMENT_REQUIRED);
}

TEST(Asn1ParseContext, JoinsStringSegments)
{
    const struct {
        const char* ber;
        const char* value;
    } cases[] = {
        {"04 02 AA BB", "AA BB"},
        {"24 80 04 01 AA 04 01 BB 00 00", "AA BB"},
        {"24 06 04 01 AA 04 01 BB", "AA BB"},
        {"24 80 24 80 04 01 AA 00 00 04 02 BB CC 00 00", "AA BB CC"},
        {"24 00", ""},
    };
    // Each block is only peeked, so readStringValue starts from a cached header; afterwards the
    // whole block, markers included, must be consumed.
    for (const auto& c : cases) {
        Over in(c.ber);
        in.context.peekTagAndLen();
        EXPECT_EQ(hexOf(in.context.readStringValue(4)), c.value) << c.ber;
        EXPECT_EQ(in.context.fetchTagAndLen(), Asn1ParseContext::FETCH_END) << c.ber;
    }
    // An INTEGER segment inside a constructed OCTET STRING is refused.
    Over other("24 03 02 01 AA");
    other.context.readTagAndLen();
    const auto failure = failureOf([&] { other.context.readStringValue(4); });
    EXPECT_EQ(failure.code, ASN1_MALFORMED);
    EXPECT_EQ(failure.message, "Invalid constructed ASN.1 value.");
    // A primitive OCTET STRING with indefinite length is not accepted as a string value.
    Over indefinite("04 80 AA 00 00");
    indefinite.context.readTagAndLen();
    EXPECT_EQ(failureOf([&] { indefinite.context.readStringValue(4); }).message, "Invalid ASN.1.");
    Over secure("24 80 04 01 AA 00 00");
    secure.context.peekTagAndLen();
    EXPECT_TRUE(secure.context.readSecureStringValue(4).isSecure());
}

TEST(Asn1ParseContext, JoinsBitStringSegments)
{
    const struct {
        const char* ber;
        const char* value;
        uint8_t unused;
    } cases[] = {
        {"03 02 07 80", "80", 7},
        {"03 01 00", "", 0},
        {"23 80 03 02 00 AA 03 02 04 B0 00 00", "AA B0", 4},
        {"23 07 03 02 00 AA 03 01 00", "AA", 0},
        {"23 80 23 80 03 02 00 AA 00 00 03 02 01 FE 00 00", "AA FE", 1},
    };
    // unused starts at 99 so that each case shows the reader wrote the count, zero included; the
    // count comes from the last segment, for example 04 in front of B0.
    for (const auto& c : cases) {
        Over in(c.ber);
        in.context.peekTagAndLen();
        uint8_t unused = 99;
        EXPECT_EQ(hexOf(in.context.readBitStringValue(&unused, 3)), c.value) << c.ber;
        EXPECT_EQ(unused, c.unused) << c.ber;
    }
    // The bad forms are: no count octet, a count above 7, a nonzero count with no data octets, a
    // count on a segment other than the last, no segments at all, a segment that is not a BIT
    // STRING, and a primitive with indefinite length.
    const struct {
        const char* ber;
        uint32_t code;
        const char* message;
    } bad[] = {
        {"03 00", MALFORMED_DATA, "Invalid ASN.1 BitString value."},
        {"03 02 08 FF", MALFORMED_DATA, "Invalid ASN.1 BitString value."},
        {"03 01 03", MALFORMED_DATA, "Invalid ASN.1 BitString value."},
        {"23 80 03 02 04 A0 03 02 00 AA 00 00", MALFORMED_DATA, "Invalid ASN.1 BitString value."},
        {"23 80 00 00", ASN1_MALFORMED, "Invalid constructed ASN.1 BitString value."},
        {"23 80 04 01 AA 00 00", ASN1_MALFORMED, "Invalid constructed ASN.1 value."},
        {"03 80 00 AA 00 00", ASN1_MALFORMED, "Invalid ASN.1."},
    };
    for (const auto& c : bad) {
        Over in(c.ber);
        in.context.readTagAndLen();
        uint8_t unused = 0;
        const auto failure = failureOf([&] { in.context.readBitStringValue(&unused, 3); });
        EXPECT_EQ(failure.code, c.code) << c.ber;
        EXPECT_EQ(failure.message, c.message) << c.ber;
    }
}

TEST(Asn1ParseContext, ValueOctetsReadBeforeEnteringAreCountedOnce)
{
    // A BIT STRING that wraps DER: its unused-bits octet is read, then the
    // string is entered and walked like a SEQUENCE.
    Over in("30 08 03 04 00 02 01 05 05 00");
    in.context.readTagAndLen();
    in.context.enter();
    in.context.readTagAndLen();
    uint8_t unused;
    // The octet read here is one of the BIT STRING's four, so enter covers only the three left, 02
    // 01 05, and the outer SEQUENCE must not count the octet a second time.
    EXPECT_EQ(in.context.readFully(&unused, 1), 1u);
    in.context.enter();
    EXPECT_EQ(in.context.readTag32AndLen(), 2u);
    in.context.readValue();
    EXPECT_TRUE(in.context.eoc());
    in.context.leave();
    EXPECT_FALSE(in.context.eoc()) << "the NULL is still inside the outer SEQUENCE";
    EXPECT_EQ(in.context.readTag32AndLen(), 5u);
    in.context.leave();
    EXPECT_EQ(in.context.fetchTagAndLen(), Asn1ParseContext::FETCH_END);
}

TEST(Asn1ParseContext, XchgMakesAnImplicitTagReadAsItsUniversalType)
{
    Over in("81 01 05");
    // Returns 0x80000001, the [1] header as read, and replaces the cached tag32 with 2 for later
    // peeks.
    EXPECT_EQ(in.context.peekTag32AndLenXchg(2), 0x80000001u);
    EXPECT_EQ(in.context.peekTag32AndLen(), 2u);
    EXPECT_EQ(hexOf(in.context.readTlv()), "81 01 05") << "the encoding itself is unchanged";
}

// Returns times copies of identifier followed by 0x80, so each header opens another indefinite
// element inside the last and none is ever closed; 100000 copies make 200000 octets.
std::vector<uint8_t> repeated(uint8_t identifier, int times)
{
    std::vector<uint8_t> ber;
    for (int i = 0; i < times; ++i) {
        ber.push_back(identifier);
        ber.push_back(0x80);
    }
    return ber;
}

// Builds the SEQUENCEs from the inside out, each pass prepending the length of everything so far
// and then 0x30, so levels 2 gives 30 02 30 00.
std::vector<uint8_t> nestedDefinite(int levels)
{
    std::vector<uint8_t> ber;
    for (int i = 0; i < levels; ++i) {
        uint8_t length[orrin::Asn1Util::MAX_LENGTH_OCTETS];
        const uint32_t n = orrin::Asn1Util::encodeLength(length, uint32_t(ber.size()));
        ber.insert(ber.begin(), length, length + n);
        ber.insert(ber.begin(), 0x30);
    }
    return ber;
}

// Hostile nesting: every form ends in the malformed-data error, never on a
// deep native stack.
TEST(Asn1ParseContext, NestingDepthIsCapped)
{
    // Each walk keeps descending until the depth check throws, and the depth must be left at
    // exactly MAX_DEPTH; for that to hold, 70 definite levels must be more than MAX_DEPTH.
    const struct {
        const char* name;
        std::vector<uint8_t> ber;
        std::function<void(Asn1ParseContext&)> walk;
    } cases[] = {
        {"constructed OCTET STRING", repeated(0x24, 100000),
         [](Asn1ParseContext& c) {
             c.readTagAndLen();
             c.readStringValue(4);
         }},
        {"constructed BIT STRING", repeated(0x23, 100000),
         [](Asn1ParseContext& c) {
             uint8_t unused;
             c.readTagAndLen();
             c.readBitStringValue(&unused, 3);
         }},
        {"indefinite TLV copy", repeated(0x30, 100000), [](Asn1ParseContext& c) { c.readTlv(); }},
        {"definite TLV copy", nestedDefinite(70), [](Asn1ParseContext& c) { c.readTlv(); }},
        {"enter", repeated(0x30, 100000),
         [](Asn1ParseContext& c) {
             // Only the depth exception ends this loop.
             for (;;) {
                 c.readTagAndLen();
                 c.enter();
             }
         }},
    };
    for (const auto& c : cases) {
        Over in(c.ber);
        const auto failure = failureOf([&] { c.walk(in.context); });
        EXPECT_EQ(failure.code, MALFORMED_DATA) << c.name;
        EXPECT_EQ(failure.message, "ASN.1 nesting too deep.") << c.name;
        EXPECT_EQ(in.context.getDepth(), Asn1ParseContext::MAX_DEPTH) << c.name;
    }
    // Exactly MAX_DEPTH definite levels are still copied whole.
    Over allowed(nestedDefinite(Asn1ParseContext::MAX_DEPTH));
    EXPECT_EQ(allowed.context.readTlv().length(), allowed.block.length());
}

// Each call passes a null pointer where a pointer is needed, including a view over a null pointer
// with length 1, and must fail with ARGUMENT_REQUIRED.
TEST(Asn1ParseContext, NullPointersAreRefused)
{
    Over in("04 01 AA");
    orrin::Bytes out;
    uint32_t budget = 10;
    uint32_t last;
    uint8_t unused;
    const std::function<void()> calls[] = {
        [&] { in.context.read(nullptr, 1); },
        [&] { in.context.readFully(nullptr, 1); },
        [&] { in.context.readValueAddToBytes(out, in.context.getTagOctets(), 1, nullptr); },
        [&] { in.context.readStringValueAddToBytes(out, in.context.getTagOctets(), in.context.getTagOctets(), nullptr, &last); },
        [&] { in.context.readStringValueAddToBytes(out, in.context.getTagOctets(), in.context.getTagOctets(), &budget, nullptr); },
        [&] { in.context.readBitStringValueAddToBytes(out, nullptr, in.context.getTagOctets(), in.context.getTagOctets(), &budget); },
        [&] { in.context.readBitStringValueAddToBytes(out, &unused, in.context.getTagOctets(), in.context.getTagOctets(), nullptr); },
        [&] { PointerAsn1ParseContext(orrin::cbytes(nullptr, 1)); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(failureOf(call).code, orrin::ErrorCode::ARGUMENT_REQUIRED);
}

} // namespace
