/*
 * Tests Sha2Hasher against the FIPS 180 example digests for its 224, 256, 384 and 512-bit
 * variants, the mapping from a bit count to a digest size, and the static init, update and finish
 * context functions. ShaExtensions is a process-wide switch. The examples test flips it to run
 * every case through both compression paths and switches it back on when done. digestHex from the
 * shared digest test utility hashes a message with a hasher and renders the result as lowercase
 * hex, so it can be compared with the expected strings.
 */
#include "orrin_sha2_hasher.h"

#include "orrin_digest_test_util.h"
#include "orrin_exception.h"
#include "orrin_sha_extensions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using digest_test::digestHex;
using digest_test::hex;

const std::string ABC = "abc";
// Chosen so padding spills into a second block: 56 bytes plus the 0x80 byte plus an 8-byte length
// is 65, over one 64-byte block.
const std::string TWO_BLOCKS_256 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The 112-byte counterpart for the 128-byte blocks of SHA-384 and SHA-512: 112 + 1 + 16 length
// bytes = 129, which needs two blocks.
const std::string TWO_BLOCKS_512 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
                                   "mnopqrstnopqrstu";

// One expected result: bits picks the variant handed to Sha2Hasher, and digest is the lowercase
// hex the message must give.
struct Example {
    uint32_t bits;
    std::string message;
    const char* digest;
};

// The FIPS 180 examples; SHA-224 and SHA-256 on both compression paths.
TEST(Sha2Hasher, StandardExamples)
{
    // The million-byte messages run thousands of blocks through one hasher, so state carried from
    // block to block is checked as well as padding.
    const Example cases[] = {
        {224, "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        {224, ABC, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {224, TWO_BLOCKS_256, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
        {224, std::string(1000000, 'a'), "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
        {256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {256, ABC, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {256, TWO_BLOCKS_256, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {256, std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {384, "",
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {384, ABC,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {384, TWO_BLOCKS_512,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {384, std::string(1000000, 'a'),
         "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
        {512, "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd"
         "47417a81a538327af927da3e"},
        {512, ABC,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423"
         "643ce80e2a9ac94fa54ca49f"},
        {512, TWO_BLOCKS_512,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329ee"
         "b6dd26545e96e55b874be909"},
        {512, std::string(1000000, 'a'),
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c"
         "2c49aa2e4eadb217ad8cc09b"},
    };
    for (bool extensions : {true, false}) {
        orrin::ShaExtensions::setEnabled(extensions);
        for (const auto& c : cases) {
            // A fresh hasher per case, so nothing left from one digest can affect the next.
            orrin::Sha2Hasher h(c.bits);
            // The message prints enabled() rather than the requested value, because turning the
            // switch on has no effect where the processor lacks the instructions.
            EXPECT_EQ(digestHex(h, c.message), c.digest)
                << "SHA-" << c.bits << ", " << c.message.size() << " bytes, extensions "
                << orrin::ShaExtensions::enabled();
        }
    }
    // Leaves the switch on for the tests that run after this one.
    orrin::ShaExtensions::setEnabled(true);
}

TEST(Sha2Hasher, BitCountChoosesSizeOrRaises)
{
    const struct {
        uint32_t bits;
        uint32_t size;
    } valid[] = {{224, 28}, {256, 32}, {384, 48}, {512, 64}};
    for (const auto& v : valid)
        EXPECT_EQ(orrin::Sha2Hasher(v.bits).size(), v.size);

    // Counts beside and between the valid ones, 255 and 257 straddling 256, plus zero and SHA-1's
    // 160; each must be refused.
    for (uint32_t bits : {0u, 1u, 160u, 255u, 257u, 1024u}) {
        try {
            orrin::Sha2Hasher h(bits);
            ADD_FAILURE() << bits << " bits accepted";
        } catch (const orrin::logic_exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
            EXPECT_STREQ(e.what(), "");
        }
    }
}

// The exported context functions give the class's digests and write exactly
// the context's digest size.
TEST(Sha2Hasher, ContextFunctions)
{
    // SHA-224 has its own init but shares update and finish with SHA-256, and SHA-384 likewise
    // shares them with SHA-512, as the rows below pair them.
    const struct {
        void (*init)(orrin::Sha2Hasher::MdContext&);
        void (*update)(orrin::Sha2Hasher::MdContext&, const uint8_t*, uint32_t);
        void (*finish)(orrin::Sha2Hasher::MdContext&, uint8_t*);
        uint32_t bits;
    } cases[] = {
        {orrin::Sha2Hasher::init224, orrin::Sha2Hasher::update256, orrin::Sha2Hasher::finish256, 224},
        {orrin::Sha2Hasher::init256, orrin::Sha2Hasher::update256, orrin::Sha2Hasher::finish256, 256},
        {orrin::Sha2Hasher::init384, orrin::Sha2Hasher::update512, orrin::Sha2Hasher::finish512, 384},
        {orrin::Sha2Hasher::init512, orrin::Sha2Hasher::update512, orrin::Sha2Hasher::finish512, 512},
    };
    const auto message = digest_test::pattern(1000);
    for (const auto& c : cases) {
        orrin::Sha2Hasher::MdContext ctx;
        c.init(ctx);
        // init records the digest length, bits / 8, in the context; finish writes that many bytes.
        EXPECT_EQ(ctx.digestSize, c.bits / 8);
        // Splitting at 333 leaves a partial block buffered between calls: 333 = 5 * 64 + 13 for
        // the 256 family and 2 * 128 + 77 for the 512 family.
        c.update(ctx, message.data(), 333);
        c.update(ctx, message.data() + 333, 667);
        uint8_t out[80];
        // Filling with 0xEE makes any write past the digest visible; 80 bytes exceeds the largest
        // digest, 64.
        memset(out, 0xEE, sizeof out);
        c.finish(ctx, out);
        for (uint32_t i = c.bits / 8; i < sizeof out; ++i)
            ASSERT_EQ(out[i], 0xEE) << "SHA-" << c.bits << " wrote past its digest";
        orrin::Sha2Hasher h(c.bits);
        // The context functions must give the same digest as the class hashing the whole message
        // in one go.
        EXPECT_EQ(hex(out, c.bits / 8), digestHex(h, message.data(), message.size())) << "SHA-" << c.bits;

        try {
            // After finish, a null pointer with a nonzero length still raises ARGUMENT_REQUIRED
            // instead of being read.
            c.update(ctx, nullptr, 1);
            ADD_FAILURE() << "null data accepted";
        } catch (const orrin::logic_exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
        }
    }
}

} // namespace
