/*
 * Runs the RFC 1319 test vectors through one Md2Hasher and compares the hex digest from digestHex
 * with each expected value.
 */
#include "orrin_md2_hasher.h"

#include "orrin_digest_test_util.h"

#include <gtest/gtest.h>

namespace {

using digest_test::digestHex;

// The test suite of RFC 1319 (no tool on this system computes MD2).
TEST(Md2Hasher, Rfc1319Suite)
{
    const struct {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "8350e5a3e24c153df2275c9f80692773"},
        {"a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
        {"abc", "da853b0d3f88d99b30283a69e6ded6bb"},
        {"message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
        {"abcdefghijklmnopqrstuvwxyz", "4e8ddff3650292ab5a4108c3aa47940b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "da33def2a42df13975352846c30338cd"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "d5976f79d83d3a0dc9806c3c66f3efd8"},
    };
    // One hasher serves every case, so each digest must not carry state from the message before. A
    // failing check prints the message it was given.
    orrin::Md2Hasher h;
    for (const auto& c : cases)
        EXPECT_EQ(digestHex(h, c.message), c.digest) << '"' << c.message << '"';
}

} // namespace
