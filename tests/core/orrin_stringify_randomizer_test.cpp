/*
 * Tests StringifyRandomizer, which turns bytes from a wrapped Randomizer into characters of an
 * alphabet chosen by CharAttr mask bits. A fixed-seed Mt randomizer drives the alphabet checks.
 * CountingSource hands out 0, 1, 2, ... and counts bytes and calls, so a test can trace exactly
 * which source bytes became which characters and how many were drawn. The cases cover alphabet
 * size and order, two characters per byte for a 16-character alphabet, skipping of masked values
 * beyond the alphabet, and argument errors.
 */
#include "orrin_char_attr.h"
#include "orrin_exception.h"
#include "orrin_mt_randomizer.h"
#include "orrin_stringify_randomizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using orrin::CharAttr;
using orrin::Randomizer;
using orrin::RandomizerPtr;
using orrin::smart_ptr;
using orrin::StringifyRandomizer;

// Always returns the same seed, so every sequence from mt() repeats from run to run.
class FixedSeed : public orrin::RandomSeedGenerator {
public:
    uint32_t generate() override { return 20261212; }
};

// Each call builds a new generator from the fixed seed, so each alphabet case starts on the same
// sequence.
RandomizerPtr mt()
{
    return RandomizerPtr(smart_ptr<orrin::MtRandomizer>::create(
        orrin::RandomSeedGeneratorPtr(smart_ptr<FixedSeed>::create())));
}

// Hands out a counting byte sequence and records how much was asked for.
class CountingSource : public Randomizer {
public:
    using Randomizer::generate;
    // Fills with consecutive values that wrap after 255, since next is a uint8_t.
    uint32_t generate(uint8_t* buffer, uint32_t length) override
    {
        for (uint32_t i = 0; i < length; ++i)
            buffer[i] = next++;
        drawn += length;
        ++calls;
        return length;
    }
    // Tests set this before drawing to choose the first byte handed out.
    uint8_t next = 0;
    uint32_t drawn = 0;
    uint32_t calls = 0;
};

struct AlphabetCase {
    uint32_t mask;
    // Expected number of characters in the alphabet.
    uint32_t size;
    std::string sample;  // characters that must be in the alphabet
};

TEST(StringifyRandomizerTest, AlphabetsAndTheirOutput)
{
    // The last case reaches beyond ASCII: its alphabet has 160 characters, including bytes 0x80 to
    // 0x9F.
    const AlphabetCase cases[] = {
        {CharAttr::DIGIT, 10, "0123456789"},
        {CharAttr::XDIGIT, 22, "09AFaf"},
        {CharAttr::SPACE | CharAttr::DIGIT, 16, "\t\n\v\f\r 09"},
        {CharAttr::UPPER | CharAttr::LOWER, 52, "AZaz"},
        {CharAttr::LF_FF, 2, "\n\f"},
        {0x1FF | 0xFE00, 160, "\x01A~\x7F\x80\x9F"},
    };
    for (const AlphabetCase& c : cases) {
        StringifyRandomizer random(mt(), c.mask);
        ASSERT_EQ(random.getAlphabetSize(), c.size) << c.mask;
        std::string alphabet(reinterpret_cast<const char*>(random.getAlphabet()), random.getAlphabetSize());
        for (char ch : c.sample)
            EXPECT_NE(alphabet.find(ch), std::string::npos) << c.mask << " lacks " << int(ch);
        // Alphabet bytes must be strictly ascending as unsigned values, which also rules out
        // duplicates.
        for (size_t i = 1; i < alphabet.size(); ++i)
            EXPECT_LT(static_cast<uint8_t>(alphabet[i - 1]), static_cast<uint8_t>(alphabet[i]));

        // With a fixed seed, 5001 draws over at most 160 characters give the same output on each
        // run, so the check below is repeatable.
        std::vector<uint8_t> out(5001);
        ASSERT_EQ(random.generate(out.data(), static_cast<uint32_t>(out.size())), out.size());
        std::set<uint8_t> seen;
        for (uint8_t ch : out) {
            ASSERT_NE(alphabet.find(static_cast<char>(ch)), std::string::npos) << c.mask << " gave " << int(ch);
            seen.insert(ch);
        }
        EXPECT_EQ(seen.size(), c.size) << "every character of a small alphabet shows up in 5001 draws";
    }
}

TEST(StringifyRandomizerTest, SixteenCharactersTakeHalfAByteEach)
{
    smart_ptr<CountingSource> source = smart_ptr<CountingSource>::create();
    // Starting at 0x10 makes the nibbles of a byte differ: 0x10 gives indexes 0 then 1, 0x11 gives
    // 1 then 1, and 0x12 gives 2.
    source->next = 0x10;
    StringifyRandomizer random(RandomizerPtr(source), CharAttr::SPACE | CharAttr::DIGIT);
    const std::string alphabet = "\t\n\v\f\r 0123456789";
    uint8_t out[5];
    random.generate(out, 5);
    // Five characters at two per byte need three bytes, and the high nibble of the third goes
    // unused.
    EXPECT_EQ(source->drawn, 3u);
    // Random bytes 0x10, 0x11, 0x12: low four bits first.
    const uint8_t expected[] = {static_cast<uint8_t>(alphabet[0]), static_cast<uint8_t>(alphabet[1]),
                                static_cast<uint8_t>(alphabet[1]), static_cast<uint8_t>(alphabet[1]),
                                static_cast<uint8_t>(alphabet[2])};
    EXPECT_EQ(0, memcmp(out, expected, 5));
}

TEST(StringifyRandomizerTest, DigitsSkipMaskedValuesAboveNine)
{
    smart_ptr<CountingSource> source = smart_ptr<CountingSource>::create();
    StringifyRandomizer random(RandomizerPtr(source), CharAttr::DIGIT);
    uint8_t out[20];
    random.generate(out, 20);
    // Bytes 0..31 masked to 15: 0-9 taken, 10-15 skipped, 16-25 taken.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 20), "01234567890123456789");
    // All 20 digits came from a single call that drew 256 bytes, a full block rather than just
    // enough for the request.
    EXPECT_EQ(source->calls, 1u);
    EXPECT_EQ(source->drawn, 256u);
}

TEST(StringifyRandomizerTest, EmptyRequestsAndErrors)
{
    smart_ptr<CountingSource> source = smart_ptr<CountingSource>::create();
    StringifyRandomizer two(RandomizerPtr(source), CharAttr::LF_FF);
    EXPECT_EQ(two.getAlphabetSize(), 2u);
    // A zero-length request returns 0 without drawing from the source, even with a null buffer.
    EXPECT_EQ(two.generate(nullptr, 0), 0u);
    EXPECT_EQ(source->calls, 0u);
    // A null buffer with a non-zero length is refused.
    EXPECT_THROW(two.generate(nullptr, 1), orrin::exception);
    try {
        // 0x200 on its own must be refused for selecting no character class.
        StringifyRandomizer bad(mt(), 0x200);
        FAIL() << "mask without class bits accepted";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
    try {
        StringifyRandomizer bad{RandomizerPtr(), CharAttr::DIGIT};
        FAIL() << "empty source accepted";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
}

} // namespace
