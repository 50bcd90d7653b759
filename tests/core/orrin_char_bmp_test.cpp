/*
 * Tests CharBmp as a set of byte values: check and checkv answer membership and its complement,
 * and values from 256 up are never members. setRange with its ends reversed sets nothing, set
 * takes its value modulo 256, merge forms the union of two sets, and assign replaces the content.
 */
#include "orrin_char_bmp.h"

#include <gtest/gtest.h>

namespace {

TEST(CharBmp, MembershipAndComplementOverTheWholeRange)
{
    orrin::CharBmp abc("abc");
    for (uint32_t v = 0; v < 300; ++v) {
        bool member = v == 'a' || v == 'b' || v == 'c';
        EXPECT_EQ(abc.check(v), member) << v;
        EXPECT_EQ(abc.checkv(v), !member) << v;
    }
    // The static forms over words() treat 256 as outside the set.
    EXPECT_FALSE(orrin::CharBmp::check(abc.words(), 256));
    EXPECT_TRUE(orrin::CharBmp::checkv(abc.words(), 256));
}

TEST(CharBmp, RangesSetsAndMerge)
{
    orrin::CharBmp set("");
    // Ends given high to low set nothing.
    set.setRange(90, 65);
    for (uint32_t v = 0; v < 256; ++v)
        EXPECT_FALSE(set.check(v));
    set.setRange(250, 255);
    set.set(0x141u); // taken modulo 256
    EXPECT_TRUE(set.check(255));
    EXPECT_TRUE(set.check(0x41));
    orrin::CharBmp merged;
    merged.merge(set, orrin::CharBmp("z"));
    EXPECT_TRUE(merged.check('z'));
    EXPECT_TRUE(merged.check(250));
    merged.assign("q");
    EXPECT_FALSE(merged.check('z'));
    EXPECT_TRUE(merged.check('q'));
}

TEST(CharBmp, NamedSets)
{
    for (uint32_t v = 0; v < 256; ++v) {
        bool digit = v >= '0' && v <= '9';
        bool alpha = (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z');
        EXPECT_EQ(orrin::CharBmp::NUMS.check(v), digit) << v;
        EXPECT_EQ(orrin::CharBmp::ALNUMS.check(v), digit || alpha) << v;
        EXPECT_EQ(orrin::CharBmp::FWSP.check(v), v == 9 || v == 10 || v == 13 || v == 32) << v;
    }
}

} // namespace
