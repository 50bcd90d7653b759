// Digests chosen by algorithm number, judged by the coreutils digest
// programs (MD2, which none of them knows, by the RFC 1319 test suite).

#include "crypto_test_support.h"
#include "expect_raise.h"
#include "orrin_digest_algorithm_hasher.h"
#include "orrin_digest_util.h"
#include "orrin_error_codes.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrin;
using crypto_test::Data;
using crypto_test::hex;
using test_support::expectRaise;

namespace {

// One digest to check: its algorithm, the byte length that getDigestLength and the hasher's size
// must both report, and the coreutils program that computes it.
struct DigestCase {
    AlgId::ALG alg;
    uint32_t length;
    const char* program;
};

const DigestCase DIGESTS[] = {
    {AlgId::MD5, 16, "/usr/bin/md5sum"},           {AlgId::SHA1, 20, "/usr/bin/sha1sum"},
    {AlgId::SHA2_224, 28, "/usr/bin/sha224sum"},   {AlgId::SHA2_256, 32, "/usr/bin/sha256sum"},
    {AlgId::SHA2_384, 48, "/usr/bin/sha384sum"},   {AlgId::SHA2_512, 64, "/usr/bin/sha512sum"},
};

// init comes first so that one hasher can be reused across messages; each call starts a fresh
// digest.
std::string digestHex(Hasher& hasher, const Data& message)
{
    hasher.init();
    hasher.update(message.data(), static_cast<uint32_t>(message.size()));
    return hex(hasher.finish());
}

// The hex digest the program prints for the message.
std::string programHex(const char* program, const Data& message)
{
    // The message goes to the program on stdin. The program prints the hex digest, then a space
    // and a name, so only the text before the first space is kept.
    const std::string out = outside_tool::run(program, std::string(message.begin(), message.end()));
    return out.substr(0, out.find(' '));
}

} // namespace

TEST(DigestUtil, HashersAgreeWithCoreutils)
{
    // Empty, shorter than a block, and long enough to cross several.
    const Data messages[] = {Data(), crypto_test::randomData(3), crypto_test::randomData(1000 + crypto_test::randomBelow(300))};
    for (const DigestCase& c : DIGESTS) {
        // SCOPED_TRACE names the algorithm in any failure inside the loop, and REQUIRE_PROGRAM
        // skips the test when that program is absent.
        SCOPED_TRACE(AlgId::getAlgName(c.alg));
        REQUIRE_PROGRAM(c.program);
        EXPECT_EQ(c.length, DigestUtil::getDigestLength(c.alg));
        HasherPtr hasher = DigestUtil::createHasher(c.alg);
        EXPECT_EQ(c.length, hasher->size());
        for (const Data& message : messages)
            EXPECT_EQ(programHex(c.program, message), digestHex(*hasher, message)) << hex(message);
        // Two createHasher calls must return distinct objects, so each caller gets its own digest
        // state.
        EXPECT_NE(hasher.peek(), DigestUtil::createHasher(c.alg).peek());
    }
}

TEST(DigestUtil, Md2FollowsRfc1319)
{
    EXPECT_EQ(16u, DigestUtil::getDigestLength(AlgId::MD2));
    HasherPtr md2 = DigestUtil::createHasher(AlgId::MD2);
    EXPECT_EQ("da853b0d3f88d99b30283a69e6ded6bb", digestHex(*md2, Data{'a', 'b', 'c'}));
}

TEST(DigestUtil, AlgorithmsWithoutHasherRaise)
{
    struct Refused {
        AlgId::ALG alg;
        const char* name;
    };
    // MD4 has a name but no hasher; 63 and 64 have no name at all.
    const Refused refused[] = {{AlgId::MD4, "md4"}, {AlgId::HMAC_WITH_SHA1_2, AlgId::getAlgName(AlgId::HMAC_WITH_SHA1_2)},
                               {AlgId::RSA, "rsa"}, {AlgId::MD5_SHA1, "unknown"}, {AlgId::UNKNOWN, "unknown"}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // Both expected messages end in the algorithm's name followed by its numeric AlgId in
        // brackets and a full stop.
        const std::string fill = std::string(r.name) + "(" + std::to_string(static_cast<int>(r.alg)) + ").";
        expectRaise(ErrorCode::UNSUPPORTED, ("Unknown digest length: algId = " + fill).c_str(),
                    [&] { DigestUtil::getDigestLength(r.alg); });
        expectRaise(ErrorCode::UNSUPPORTED, ("Invalid digest algorithm: AlgId::ALG = " + fill).c_str(),
                    [&] { DigestUtil::createHasher(r.alg); });
    }
}

TEST(DigestAlgorithmHasher, WithoutAlgorithmEveryUseRaises)
{
    DigestAlgorithmHasher hasher;
    EXPECT_EQ(AlgId::UNKNOWN, hasher.getAlgorithm());
    uint8_t out[64];
    const uint8_t byte = 0;
    // A default-built hasher has no algorithm. init reports it not found, and the calls that need
    // a digest raise ILLEGAL_STATE. A null data pointer with a nonzero length is refused as a
    // missing argument.
    expectRaise(ErrorCode::NOT_FOUND, "Digest algorithm is not found.", [&] { hasher.init(); });
    expectRaise(ErrorCode::ILLEGAL_STATE, "Null pointer exception.", [&] { hasher.update(&byte, 1); });
    expectRaise(ErrorCode::ILLEGAL_STATE, "Null pointer exception.", [&] { hasher.finish(out, sizeof out); });
    expectRaise(ErrorCode::ILLEGAL_STATE, "Null pointer exception.", [&] { hasher.size(); });
    expectRaise(ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { hasher.update(nullptr, 1); });
}

TEST(DigestAlgorithmHasher, FollowsTheAlgorithmSetLastAndKeepsItOnRefusal)
{
    REQUIRE_PROGRAM("/usr/bin/sha256sum");
    REQUIRE_PROGRAM("/usr/bin/sha1sum");
    const Data message = crypto_test::randomData(200);
    DigestAlgorithmHasher hasher;
    hasher.setAlgorithm(AlgId::SHA2_256);
    EXPECT_EQ(32u, hasher.size());
    EXPECT_EQ(64u, hasher.blockSize());
    EXPECT_EQ(programHex("/usr/bin/sha256sum", Data()), digestHex(hasher, Data()));

    // Setting an algorithm that has no hasher raises but keeps SHA-256, which still digests the
    // message correctly afterwards.
    expectRaise(ErrorCode::UNSUPPORTED, nullptr, [&] { hasher.setAlgorithm(AlgId::HMAC_WITH_SHA1_2); });
    EXPECT_EQ(AlgId::SHA2_256, hasher.getAlgorithm());
    EXPECT_EQ(programHex("/usr/bin/sha256sum", message), digestHex(hasher, message));

    // A switch in the middle of a message starts the new digest afresh.
    hasher.init();
    hasher.update(message.data(), 10);
    // The 10 bytes fed under SHA-256 leave no trace. After the switch, with no init in between,
    // the hasher gives the SHA-1 of the full message alone.
    hasher.setAlgorithm(AlgId::SHA1);
    hasher.update(message.data(), static_cast<uint32_t>(message.size()));
    EXPECT_EQ(programHex("/usr/bin/sha1sum", message), hex(hasher.finish()));
}
