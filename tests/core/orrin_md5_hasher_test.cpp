/*
 * Checks Md5Hasher against the RFC 1321 test vectors and against a message of one million 'a'
 * bytes, comparing hex digests produced by digestHex.
 */
#include "orrin_md5_hasher.h"

#include "orrin_digest_test_util.h"

#include <gtest/gtest.h>

namespace {

using digest_test::digestHex;

// The test suite of RFC 1321.
TEST(Md5Hasher, Rfc1321Suite)
{
    const struct {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    orrin::Md5Hasher h;
    for (const auto& c : cases)
        EXPECT_EQ(digestHex(h, c.message), c.digest) << '"' << c.message << '"';
}

TEST(Md5Hasher, MillionA)
{
    orrin::Md5Hasher h;
    // The million-byte input spans many 64-byte MD5 blocks, so it exercises block processing well
    // beyond the single final block of the short cases.
    EXPECT_EQ(digestHex(h, std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

} // namespace
