#include "orrin_sha_extensions.h"

#include "orrin_digest_test_util.h"

#include <gtest/gtest.h>

namespace {

using digest_test::digestHex;
using digest_test::pattern;

TEST(ShaExtensions, SwitchOnlyTurnsOnWhereSupported)
{
    orrin::ShaExtensions::setEnabled(false);
    EXPECT_FALSE(orrin::ShaExtensions::enabled());
    orrin::ShaExtensions::setEnabled(true);
    EXPECT_EQ(orrin::ShaExtensions::enabled(), orrin::ShaExtensions::supported());
}

// Long runs of whole blocks in one call carry the state from block to block
// inside the instruction loop; the portable code must agree on every count.
TEST(ShaExtensions, ManyBlocksPerCallMatchPortable)
{
    if (!orrin::ShaExtensions::supported())
        GTEST_SKIP() << "processor without SHA instructions";
    const auto message = pattern(64 * 40 + 13, 5);
    orrin::Sha1Hasher sha1;
    orrin::Sha2Hasher sha224(224);
    orrin::Sha2Hasher sha256(256);
    for (size_t length = 64; length <= message.size(); length += 67) {
        for (orrin::Hasher* h : {static_cast<orrin::Hasher*>(&sha1), static_cast<orrin::Hasher*>(&sha224),
                                 static_cast<orrin::Hasher*>(&sha256)}) {
            orrin::ShaExtensions::setEnabled(true);
            const std::string fast = digestHex(*h, message.data(), length);
            orrin::ShaExtensions::setEnabled(false);
            EXPECT_EQ(fast, digestHex(*h, message.data(), length)) << h->size() << "-byte digest, " << length;
        }
    }
    orrin::ShaExtensions::setEnabled(true);
}

} // namespace
