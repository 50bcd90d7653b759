#include "orrin_sha1_hasher.h"

#include "orrin_digest_test_util.h"
#include "orrin_sha_extensions.h"

#include <gtest/gtest.h>

namespace {

using digest_test::digestHex;

// The FIPS 180 examples, through the SHA instructions where the processor
// has them and through the portable code in any case.
TEST(Sha1Hasher, StandardExamplesOnBothPaths)
{
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    orrin::Sha1Hasher h;
    for (bool extensions : {true, false}) {
        orrin::ShaExtensions::setEnabled(extensions);
        for (const auto& c : cases)
            EXPECT_EQ(digestHex(h, c.message), c.digest)
                << c.message.size() << " bytes, extensions " << orrin::ShaExtensions::enabled();
    }
    orrin::ShaExtensions::setEnabled(true);
}

} // namespace
