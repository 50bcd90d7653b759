/*
 * Checks that the translator passes code points up to 0x7F through unchanged and maps anything
 * higher to -1, and that getDefault returns one shared object whatever coding set is asked for.
 */
#include "orrin_xa_translator_ac.h"

#include <gtest/gtest.h>

using namespace orrin;

TEST(XaTranslatorAc, TranslatesAsciiOnly)
{
    XaTranslatorAc t(CharCoding::CCS::SHIFT_JIS);
    const XaTranslator& base = t;
    EXPECT_EQ(base.ccs(), CharCoding::CCS::SHIFT_JIS);
    EXPECT_EQ(base.toAscii(0x41), 0x41);
    EXPECT_EQ(base.toAscii(0x7F), 0x7F);
    EXPECT_EQ(base.toAscii(0x80), -1);
    EXPECT_EQ(base.toAscii(0x8140), -1);
    EXPECT_EQ(base.fromAscii('A'), 0x41u);
    // 0xE9 as a signed char is -23, and the unsigned result read back as int32_t is that same
    // value.
    EXPECT_EQ(static_cast<int32_t>(base.fromAscii(static_cast<char>(0xE9))), -23);
}

TEST(XaTranslatorAc, DefaultIsOneSharedObject)
{
    smart_ptr<XaTranslator> first = XaTranslatorAc::getDefault(CharCoding::CCS::UCS4);
    smart_ptr<XaTranslator> second = XaTranslatorAc::getDefault(CharCoding::CCS::EUC_JP);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(second->ccs(), first->ccs());
    EXPECT_EQ(first->toAscii(0x7B), 0x7B);
}
