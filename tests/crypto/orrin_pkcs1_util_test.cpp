/*
 * Tests Pkcs1Util's PKCS#1 paddings: type-1 and type-2 v1.5 blocks, OAEP encoding and its check,
 * and the MGF1 mask. Two Randomizer stubs steer the random bytes. One is mostly zeros, to show
 * that the type-2 filler skips zero bytes. The other replays a chosen seed, so OAEP blocks are
 * reproducible and can also be built by hand with maskOaep. The checks return either views or
 * secure byte buffers together with a success flag, and the tests compare both. The last two tests
 * pass blocks through an RSA key handled by the openssl command, in each direction.
 */
#include "expect_raise.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs1_util.h"
#include "prerequisite.h"

#include "crypto_test_support.h"
#include "rsa_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace crypto_test;
using orrin::Pkcs1Util;
using rsa_test::view;
namespace ErrorCode = orrin::ErrorCode;

namespace {

// Gives zero for two bytes in three: a source as poor as that must still
// yield a type-2 run without zero bytes.
class ZeroHeavyRandomizer : public orrin::Randomizer {
public:
    using orrin::Randomizer::generate;
    // Always reports the full length. Because count persists across calls, every third byte handed
    // out over the object's life is 0x5A and all the others are zero.
    uint32_t generate(uint8_t* buffer, uint32_t length) override
    {
        for (uint32_t i = 0; i < length; ++i)
            buffer[i] = (count++ % 3 == 2) ? uint8_t(0x5A) : uint8_t(0);
        return length;
    }
    // Counts bytes handed out over all calls, so the pattern continues where the last call
    // stopped.
    uint64_t count = 0;
};

// Hands out the bytes it was given, then zeros.
class FixedRandomizer : public orrin::Randomizer {
public:
    using orrin::Randomizer::generate;
    explicit FixedRandomizer(const Data& bytes) : bytes(bytes) {}
    // Copies from bytes starting at next and pads with zeros once they run out; it always reports
    // the full length.
    uint32_t generate(uint8_t* buffer, uint32_t length) override
    {
        for (uint32_t i = 0; i < length; ++i)
            buffer[i] = next < bytes.size() ? bytes[next++] : uint8_t(0);
        return length;
    }
    Data bytes;
    // Position of the next byte to hand out; it only grows, so each given byte is used once.
    size_t next = 0;
};

// Uses the form that takes k and returns the block rather than filling a caller's span.
Data type1(uint32_t k, const Data& data)
{
    return toData(Pkcs1Util::createPaddingType1(k, view(data)));
}

// Builds a k-byte OAEP block in a local buffer, with the seed bytes as the random source. The
// tests pass 20-byte seeds, the SHA-1 size these blocks assume.
Data oaep(uint32_t k, const Data& data, const Data& label, const Data& seed)
{
    Data block(k);
    orrin::bytes span(block.data(), k);
    FixedRandomizer source(seed);
    Pkcs1Util::createPaddingTypeOaep(span, view(data), view(label), source);
    return block;
}

// Decodes and returns the data; *ok as the check reports it.
Data checkOaep(const Data& block, const Data& label, bool* ok)
{
    // The result must be secure even when the check fails; in that case the tests expect it to be
    // empty.
    const orrin::Bytes out = Pkcs1Util::checkPaddingTypeOaep(ok, view(block), view(label));
    EXPECT_TRUE(out.isSecure());
    return toData(out);
}

Data withoutFirstByte(const Data& block)
{
    return Data(block.begin() + 1, block.end());
}

// Strips all leading zero bytes; an all-zero block becomes empty.
Data withoutLeadingZeros(const Data& block)
{
    size_t i = 0;
    while (i < block.size() && block[i] == 0)
        ++i;
    return Data(block.begin() + long(i), block.end());
}

// A type-2 block: 00 02, the run, 00, the data (all as hex).
Data type2(const std::string& run, const std::string& data)
{
    // For example, type2("1122", "aa") gives 00 02 11 22 00 aa.
    return unhex("0002" + run + "00" + data);
}

// An OAEP block (k bytes) of a DB chosen by the test, masked with the seed.
Data maskOaep(Data db, const Data& seed)
{
    // Lays out 00, the masked seed, then the masked DB, so k = 1 + seed + DB bytes. DB is XORed
    // with MGF1 of the seed, and the seed with MGF1 of the masked DB. Byte 0 stays zero from
    // construction.
    Data block(1 + seed.size() + db.size());
    Data mask(db.size());
    orrin::bytes dbMask(mask.data(), uint32_t(mask.size()));
    Pkcs1Util::createMgf1Mask(dbMask, view(seed));
    for (size_t i = 0; i < db.size(); ++i)
        block[1 + seed.size() + i] = uint8_t(db[i] ^ mask[i]);
    Data seedMask(seed.size());
    orrin::bytes seedSpan(seedMask.data(), uint32_t(seedMask.size()));
    // The seed mask is drawn from the masked DB already written into the block, which is why DB
    // must be masked first.
    Pkcs1Util::createMgf1Mask(seedSpan, orrin::cbytes(block.data() + 1 + seed.size(), uint32_t(db.size())));
    for (size_t i = 0; i < seed.size(); ++i)
        block[1 + i] = uint8_t(seed[i] ^ seedMask[i]);
    return block;
}

// SHA-1 of empty input: the label hash that a DB must start with when the label is empty.
const Data SHA1_OF_EMPTY = unhex("da39a3ee5e6b4b0d3255bfef95601890afd80709");

} // namespace

TEST(Pkcs1Util, Type1Layout)
{
    const struct {
        uint32_t k;
        uint32_t dataLength;
    } cases[] = {{11, 0}, {19, 8}, {128, 0}, {128, 35}, {128, 117}};
    for (const auto& c : cases) {
        const Data data = randomData(c.dataLength);
        Data expected = {0x00, 0x01};
        // Expected layout: 00 01, then k - |D| - 3 bytes of FF, then 00, then the data. For k = 19
        // and 8 bytes of data that is eight FFs.
        expected.insert(expected.end(), c.k - c.dataLength - 3, 0xFF);
        expected.push_back(0x00);
        expected.insert(expected.end(), data.begin(), data.end());
        EXPECT_EQ(hex(expected), hex(type1(c.k, data))) << c.k << " " << c.dataLength;
        // The in-place builder must overwrite every byte of a span prefilled with EE and give the
        // same block.
        Data span(c.k, 0xEE);
        orrin::bytes out(span.data(), c.k);
        Pkcs1Util::createPaddingType1(out, view(data));
        EXPECT_EQ(hex(expected), hex(span));
    }
}

// Both v1.5 runs hold at least eight bytes: data longer than k - 11 are
// refused by either form of either builder.
TEST(Pkcs1Util, RunsShorterThanEightBytesRaise)
{
    const struct {
        uint32_t k;
        uint32_t dataLength;
    } cases[] = {{10, 0}, {18, 8}, {19, 9}, {128, 118}, {128, 125}, {128, 126}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.k) + " " + std::to_string(c.dataLength));
        const Data data = randomData(c.dataLength);
        Data span(c.k);
        orrin::bytes out(span.data(), c.k);
        // Type 1 and type 2 raise the same code with different messages, from both the allocating
        // and the in-place forms.
        test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "No enough buffer.", [&] { type1(c.k, data); });
        test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "No enough buffer.",
                                  [&] { Pkcs1Util::createPaddingType1(out, view(data)); });
        test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "Message too long.",
                                  [&] { Pkcs1Util::createPaddingType2(c.k, view(data)); });
        test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "Message too long.",
                                  [&] { Pkcs1Util::createPaddingType2(out, view(data)); });
    }
    // The view claims far more bytes than span holds, so the builder must refuse from the lengths
    // alone. Here k - |D| is 1, below the 11 bytes of framing, and subtracting 3 in 32 bits would
    // wrap to a huge run length.
    Data span(16);
    test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "No enough buffer.", [&] {
        Pkcs1Util::createPaddingType1(0xFFFFFFFF, orrin::cbytes(span.data(), 0xFFFFFFFE));
    });
}

TEST(Pkcs1Util, Type2RunHasNoZeroByte)
{
    const Data data = randomData(10);
    Data block(64);
    orrin::bytes span(block.data(), 64);
    // The source gives zero for two bytes in three, so a builder that kept zeros or stopped early
    // would leave a zero in the run.
    ZeroHeavyRandomizer poor;
    Pkcs1Util::createPaddingType2(span, view(data), poor);
    EXPECT_EQ(0x00, block[0]);
    EXPECT_EQ(0x02, block[1]);
    // For k = 64 and 10 bytes of data, the run covers offsets 2 to 52 and the separator sits at
    // 53, which is 64 - 11.
    for (size_t i = 2; i < 64 - 11; ++i)
        EXPECT_NE(0, block[i]) << "at " << i;
    EXPECT_EQ(0x00, block[64 - 11]);
    EXPECT_EQ(hex(data), hex(Data(block.end() - 10, block.end())));

    // Twenty blocks from the default source. Each must have a zero-free run of 128 - 13 = 115
    // bytes and a separator at offset 117.
    for (int round = 0; round < 20; ++round) {
        const orrin::Bytes b = Pkcs1Util::createPaddingType2(128, view(data));
        ASSERT_EQ(128u, b.length());
        EXPECT_TRUE(b.isSecure());
        EXPECT_EQ(nullptr, std::memchr(b.data() + 2, 0, 128 - 13)) << hex(b);
        EXPECT_EQ(0x00, b.data()[128 - 11]);
    }
    // k = |D| + 11: a run of exactly eight bytes.
    const orrin::Bytes shortest = Pkcs1Util::createPaddingType2(21, view(data));
    // With k = 21 and 10 bytes of data, the run covers 2..9, the separator is at 10 and the data
    // fills 11..20. So the 11 bytes from offset 10 are the separator and the data.
    EXPECT_EQ(nullptr, std::memchr(shortest.data() + 2, 0, 8)) << hex(shortest);
    EXPECT_EQ("0002", hex(shortest.data(), 2));
    EXPECT_EQ("00" + hex(data), hex(shortest.data() + 10, 11));
}

TEST(Pkcs1Util, Type2Check)
{
    const std::string eight = "1122334455667788";
    // A sound block has its first zero after 00 02 at offset 10 or later. That zero ends the run,
    // so zeros later in the data are kept, and a run with an early zero fails even when eight
    // non-zero bytes follow.
    const struct {
        const char* what;
        Data block;
        bool sound;
        const char* data;
    } cases[] = {
        {"eight bytes of padding, no data", type2(eight, ""), true, ""},
        {"eight bytes of padding and data", type2(eight, "aabb"), true, "aabb"},
        {"a longer run", type2(eight + "ffffff", "aabb"), true, "aabb"},
        {"data that is a zero byte", type2(eight, "00"), true, "00"},
        {"zeros inside the data", type2(eight, "aa00bb"), true, "aa00bb"},
        {"seven bytes of padding", type2("11223344556677", "aabbcc"), false, ""},
        {"an empty run: 00 02 00", type2("", eight + "aa"), false, ""},
        {"a zero inside the first eight bytes", type2("112233", "4455667788aabb"), false, ""},
        {"no leading zero", unhex("02" + eight + "00aabb"), false, ""},
        {"no separator", unhex("0002" + eight + "ffffff"), false, ""},
        {"type 1", unhex("0001ffffffffffffffff00aa"), false, ""},
        {"01 in front", unhex("0102" + eight + "00aa"), false, ""},
        {"two leading zeros", unhex("000002" + eight + "00aa"), false, ""},
        {"ten bytes", unhex("0002" + eight), false, ""},
        {"empty", {}, false, ""},
    };
    for (const auto& c : cases) {
        // out starts as a null view with a non-zero length, so a success that left it untouched
        // would not match the expected data.
        orrin::cbytes out(nullptr, 0xFFFF);
        EXPECT_EQ(c.sound, Pkcs1Util::checkPaddingType2(&out, view(c.block))) << c.what;
        if (c.sound) {
            EXPECT_EQ(std::string(c.data), hex(out.data, out.length)) << c.what;
            // The returned data is a view into the block that ends at its last byte, not a copy.
            EXPECT_EQ(c.block.data() + c.block.size(), out.data + out.length) << "a view into the block";
        }
    }
    const Data block = type2(eight, "aa");
    // A null output pointer raises ARGUMENT_REQUIRED instead of returning false.
    test_support::expectRaise(ErrorCode::ARGUMENT_REQUIRED, nullptr,
                              [&] { Pkcs1Util::checkPaddingType2(nullptr, view(block)); });
}

TEST(Pkcs1Util, OaepLengthLimits)
{
    const Data seed(20, 0x11);
    // With a 20-byte hash, OAEP needs k of at least 2 * 20 + 2 = 42, so k = 41 fails even for
    // empty data; both builder forms raise.
    test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "No enough buffer.", [&] { oaep(41, {}, {}, seed); });
    test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "No enough buffer.",
                              [&] { Pkcs1Util::createPaddingTypeOaep(41, orrin::cbytes(), orrin::cbytes()); });
    // Data may be at most k - 42 bytes long; 1 byte at k = 42 and 87 bytes at k = 128 are each one
    // byte too many.
    test_support::expectRaise(ErrorCode::INVALID_ARGUMENT, "Input data too long.",
                              [&] { oaep(42, Data(1), {}, seed); });
    test_support::expectRaise(ErrorCode::INVALID_ARGUMENT, "Input data too long.",
                              [&] { oaep(128, Data(87), {}, seed); });

    const struct {
        uint32_t k;
        uint32_t dataLength;
    } fits[] = {{42, 0}, {43, 1}, {128, 0}, {128, 86}, {256, 30}};
    for (const auto& c : fits) {
        const Data data = randomData(c.dataLength);
        const Data block = oaep(c.k, data, {}, randomData(20));
        EXPECT_EQ(0x00, block[0]);
        bool ok = false;
        EXPECT_EQ(hex(data), hex(checkOaep(block, {}, &ok)));
        EXPECT_TRUE(ok) << c.k << " " << c.dataLength;
    }
}

// The masked seed is random, so it begins with a zero byte once in 256
// blocks: the block is decoded as the k bytes it is, without first dropping
// its leading zeros, which would shift every field.
TEST(Pkcs1Util, OaepDecodesBlocksWhoseMaskedSeedStartsWithZero)
{
    const uint32_t k = 128;
    const Data data = randomData(40);
    const Data label = unhex("6c6162656c");
    Data block;
    // Tries counters as seeds until the masked seed's first byte, block[1], is zero. About one
    // seed in 256 qualifies, and 100000 tries bound the search.
    for (uint32_t counter = 0; block.empty() || block[1] != 0; ++counter) {
        ASSERT_LT(counter, 100000u);
        Data seed(20, 0);
        // Only the leading bytes of the seed vary, in the host's byte order; the rest stay zero.
        std::memcpy(seed.data(), &counter, sizeof counter);
        block = oaep(k, data, label, seed);
    }
    bool ok = false;
    EXPECT_EQ(hex(data), hex(checkOaep(block, label, &ok)));
    EXPECT_TRUE(ok);
    // With its leading zeros stripped, every field of the block shifts, so the check fails and
    // returns nothing.
    EXPECT_EQ("", hex(checkOaep(withoutLeadingZeros(block), label, &ok)));
    EXPECT_FALSE(ok);
}

TEST(Pkcs1Util, OaepCheckRejects)
{
    const uint32_t k = 96;
    const Data seed = randomData(20);
    const Data data = randomData(16);
    const Data sound = oaep(k, data, {}, seed);
    // For k = 96, DB is k - 21 = 75 bytes: the 20-byte label hash followed by zeros, with no 01
    // separator at all. The variants below add a 02 before the 01, corrupt the hash, or end with
    // the 01.
    Data onlyZeros = SHA1_OF_EMPTY;
    onlyZeros.resize(k - 21, 0);
    Data two = onlyZeros;
    two[50] = 0x02;
    two[60] = 0x01;
    Data wrongHash = onlyZeros;
    wrongHash[3] ^= 1;
    wrongHash.back() = 0x01;
    Data oneAtEnd = onlyZeros;
    oneAtEnd.back() = 0x01;

    Data nonZeroY = sound;
    // The first byte, Y, must be zero.
    nonZeroY[0] = 0x01;

    const struct {
        const char* what;
        Data block;
        Data label;
        bool sound;
        Data data;
    } cases[] = {
        {"sound block", sound, {}, true, data},
        {"another label", sound, unhex("00"), false, {}},
        {"Y not zero", nonZeroY, {}, false, {}},
        {"without its leading zero", withoutFirstByte(sound), {}, false, {}},
        {"one byte corrupted",
         [&] {
             Data b = sound;
             // Offset 41 lies in the masked DB, past the 20-byte masked seed. Flipping it also
             // changes the seed mask derived from the masked DB, so the unmasked seed, and with it
             // all of DB, comes out different.
             b[41] ^= 0x80;
             return b;
         }(),
         {},
         false,
         {}},
        {"only zeros after the label hash", maskOaep(onlyZeros, seed), {}, false, {}},
        {"02 before the 01", maskOaep(two, seed), {}, false, {}},
        {"wrong label hash", maskOaep(wrongHash, seed), {}, false, {}},
        {"01 as last byte: empty data", maskOaep(oneAtEnd, seed), {}, true, {}},
        {"41 bytes", Data(sound.begin(), sound.begin() + 41), {}, false, {}},
        {"empty block", {}, {}, false, {}},
    };
    for (const auto& c : cases) {
        // ok starts opposite to the expected result, so a check that never writes it fails the
        // test.
        bool ok = !c.sound;
        const Data out = checkOaep(c.block, c.label, &ok);
        EXPECT_EQ(c.sound, ok) << c.what;
        EXPECT_EQ(hex(c.data), hex(out)) << c.what;
    }
    test_support::expectRaise(ErrorCode::ARGUMENT_REQUIRED, nullptr,
                              [&] { Pkcs1Util::checkPaddingTypeOaep(nullptr, view(sound), orrin::cbytes()); });
}

// openssl applies the raw RSA operation to our blocks and removes the
// padding itself; and the other way round, we check the blocks it padded.
TEST(Pkcs1Util, OpensslReadsOurBlocks)
{
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    const rsa_test::OpensslRsaKey& key = rsa_test::sharedKey();
    ASSERT_TRUE(key.ok());
    const uint32_t k = key.k;
    // Lengths run from empty to the largest each padding accepts: k - 42 for OAEP with SHA-1, and
    // k - 11 for type 2.
    for (uint32_t length : {0u, 1u, 48u, k - 42}) {
        const Data data = randomData(length);
        int status = -1;
        // openssl applies the raw public-key operation to our block, then decrypts with its own
        // OAEP removal, so a match shows our block has the standard layout.
        const Data sealed =
            key.pkeyutl("-encrypt -pkeyopt rsa_padding_mode:none",
                        toData(Pkcs1Util::createPaddingTypeOaep(k, view(data), orrin::cbytes())), &status, true);
        ASSERT_EQ(0, status);
        EXPECT_EQ(hex(data), hex(key.pkeyutl("-decrypt -pkeyopt rsa_padding_mode:oaep", sealed, &status)));
        EXPECT_EQ(0, status) << "OAEP of " << length << " bytes";
    }
    for (uint32_t length : {0u, 1u, 48u, k - 11}) {
        const Data data = randomData(length);
        int status = -1;
        const Data sealed = key.pkeyutl("-encrypt -pkeyopt rsa_padding_mode:none",
                                        toData(Pkcs1Util::createPaddingType2(k, view(data))), &status, true);
        ASSERT_EQ(0, status);
        EXPECT_EQ(hex(data), hex(key.pkeyutl("-decrypt -pkeyopt rsa_padding_mode:pkcs1", sealed, &status)));
        EXPECT_EQ(0, status) << "type 2 of " << length << " bytes";

        // The raw private-key operation: pkeyutl signs only digest-sized input.
        const Data signature = key.pkeyutl("-decrypt -pkeyopt rsa_padding_mode:none", type1(k, data), &status);
        ASSERT_EQ(0, status);
        // Recovering with pkcs1 padding applies the public key and strips type-1 padding, which
        // must leave the original data.
        EXPECT_EQ(hex(data),
                  hex(key.pkeyutl("-verifyrecover -pkeyopt rsa_padding_mode:pkcs1", signature, &status, true)));
        EXPECT_EQ(0, status) << "type 1 of " << length << " bytes";
    }
}

TEST(Pkcs1Util, WeReadOpensslBlocks)
{
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    const rsa_test::OpensslRsaKey& key = rsa_test::sharedKey();
    ASSERT_TRUE(key.ok());
    const uint32_t k = key.k;
    for (uint32_t length : {0u, 1u, 48u, k - 42}) {
        const Data data = randomData(length);
        int status = -1;
        const Data sealed = key.pkeyutl("-encrypt -pkeyopt rsa_padding_mode:oaep", data, &status, true);
        ASSERT_EQ(0, status);
        // Decrypting without padding yields the padded block, which our check then decodes.
        const Data block = key.pkeyutl("-decrypt -pkeyopt rsa_padding_mode:none", sealed, &status);
        ASSERT_EQ(0, status);
        bool ok = false;
        EXPECT_EQ(hex(data), hex(checkOaep(block, {}, &ok)));
        EXPECT_TRUE(ok) << "OAEP of " << length << " bytes";
    }
    for (uint32_t length : {0u, 1u, 48u, k - 11}) {
        const Data data = randomData(length);
        int status = -1;
        const Data sealed = key.pkeyutl("-encrypt -pkeyopt rsa_padding_mode:pkcs1", data, &status, true);
        ASSERT_EQ(0, status);
        const Data block = key.pkeyutl("-decrypt -pkeyopt rsa_padding_mode:none", sealed, &status);
        ASSERT_EQ(0, status);
        orrin::cbytes out;
        // out starts empty and must become a view of the data inside the block.
        EXPECT_TRUE(Pkcs1Util::checkPaddingType2(&out, view(block)));
        EXPECT_EQ(hex(data), hex(out.data, out.length)) << "type 2 of " << length << " bytes";
    }
    // Type 1 is deterministic: openssl's block is ours byte for byte (pkeyutl
    // signs at most 64 bytes).
    for (uint32_t length : {0u, 1u, 36u, 64u}) {
        const Data data = randomData(length);
        int status = -1;
        // openssl signs with type-1 padding, and recovering without padding exposes its raw block
        // for a byte comparison with ours.
        const Data signature = key.pkeyutl("-sign -pkeyopt rsa_padding_mode:pkcs1", data, &status);
        ASSERT_EQ(0, status);
        EXPECT_EQ(hex(type1(k, data)),
                  hex(key.pkeyutl("-verifyrecover -pkeyopt rsa_padding_mode:none", signature, &status, true)));
    }
}
