/*
 * Tests Bits, a bit string set from bytes in ASN.1 order, where the first bit is the top bit of
 * the first byte. It is read back in two forms: the same bytes with the unused low bits of the
 * last byte cleared, and an unsigned integer whose bit i is the string's i-th bit. The asn1 and
 * integer helpers copy each form into a vector. Further tests cover copy independence, the secure
 * flag, refused arguments, and agreement with python3 and openssl.
 */
#include "orrin_bits.h"
#include "orrin_exception.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using orrin::Bits;
using orrin::Bytes;

// A guard byte of 0xEE after the expected length shows whether getAsn1Bytes wrote more than
// getByteLength bytes.
std::vector<uint8_t> asn1(const Bits& bits)
{
    std::vector<uint8_t> out(bits.getByteLength() + 1, 0xEE);
    uint32_t n = bits.getAsn1Bytes(out.data());
    EXPECT_EQ(n, bits.getByteLength());
    EXPECT_EQ(out[n], 0xEE) << "wrote past getByteLength()";
    out.resize(n);
    return out;
}

std::vector<uint8_t> integer(const Bits& bits)
{
    Bytes b = bits.toUnsignedBeBytes();
    return std::vector<uint8_t>(b.data(), b.data() + b.length());
}

// Input bytes, bit count, and the expected ASN.1 and integer forms; an empty integer means the
// value is zero.
struct Case {
    std::vector<uint8_t> input;
    uint64_t bits;
    std::vector<uint8_t> asn1;
    std::vector<uint8_t> integer;
};

TEST(BitsTest, Asn1AndIntegerFormsOfTheEdgeCases)
{
    // {0xA0} with 3 bits is the string 101, whose integer is 5. {0x80, 0x00} has its only 1 first,
    // so its integer is 1. An all-zero string gives an integer of no bytes at all.
    const Case cases[] = {
        {{0xA0}, 3, {0xA0}, {0x05}},
        {{0xFF}, 3, {0xE0}, {0xFF}},  // unused source bits stay in the words
        {{0x03, 0x02, 0x01}, 24, {0x03, 0x02, 0x01}, {0x80, 0x40, 0xC0}},
        {{0x03, 0x02}, 16, {0x03, 0x02}, {0x40, 0xC0}},
        {{0x80, 0x00}, 16, {0x80, 0x00}, {0x01}},
        {{0x00, 0x80}, 16, {0x00, 0x80}, {0x01, 0x00}},
        {{0x00, 0x00}, 16, {0x00, 0x00}, {}},
        {{}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        Bits bits;
        bits.setAsn1Bytes(c.input.data(), c.bits);
        EXPECT_EQ(bits.getBitLength(), c.bits);
        EXPECT_EQ(bits.getByteLength(), (c.bits + 7) / 8);
        EXPECT_EQ(bits.isEmpty(), c.bits == 0);
        EXPECT_EQ(asn1(bits), c.asn1) << c.bits;
        EXPECT_EQ(integer(bits), c.integer) << c.bits;
        // The integer bytes must sit right-aligned within the first getByteLength bytes of the
        // buffer, with n being the count returned.
        std::vector<uint8_t> raw(bits.getByteLength() + 1, 0);
        uint32_t n = bits.getUnsignedBeBytes(raw.data());
        EXPECT_EQ(n, c.integer.size());
        EXPECT_TRUE(std::equal(c.integer.begin(), c.integer.end(), raw.begin() + bits.getByteLength() - n));
    }
}

TEST(BitsTest, LongStringsRoundTripAndCopiesShareUntilChanged)
{
    std::mt19937 random(3);
    // Lengths just around the 96-bit boundary and well beyond 2048 bits.
    for (uint64_t length : {2048ull, 2160ull, 97ull, 96ull, 95ull, 8200ull}) {
        std::vector<uint8_t> data((length + 7) / 8);
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(random());
        // Clears the bits past length so that data is exactly the ASN.1 form expected back.
        if (length % 8 != 0)
            data.back() &= static_cast<uint8_t>(0xFF << (8 - length % 8));
        Bits bits;
        bits.setAsn1Bytes(data.data(), length);
        EXPECT_EQ(asn1(bits), data) << length;

        // Copy, assignment and self-assignment come first; then only the copy is reset to 16 bits
        // of 0x5A, which must not reach bits or assigned.
        Bits copy(bits);
        Bits assigned;
        assigned = copy;
        assigned = assigned;
        std::vector<uint8_t> other(data.size(), 0x5A);
        copy.setAsn1Bytes(other.data(), 16);
        EXPECT_EQ(asn1(bits), data) << "a change of a copy leaked into the original";
        EXPECT_EQ(asn1(assigned), data);
        EXPECT_EQ(asn1(copy), std::vector<uint8_t>({0x5A, 0x5A}));
    }
}

TEST(BitsTest, SecureFlagFollowsCopiesAndChanges)
{
    std::vector<uint8_t> data(64, 0xC3);
    Bits bits;
    bits.setSecure(true);
    // The flag is set before the content and must survive setAsn1Bytes. It then passes to copies
    // and to toUnsignedBeBytes, and clearing it on the original later leaves the copy's content
    // unchanged.
    bits.setAsn1Bytes(data.data(), 512);
    EXPECT_TRUE(bits.isSecure());
    Bits copy(bits);
    EXPECT_TRUE(copy.isSecure());
    EXPECT_TRUE(bits.toUnsignedBeBytes().isSecure());
    bits.setSecure(false);
    EXPECT_FALSE(bits.isSecure());
    EXPECT_EQ(asn1(copy), data);
}

// A null pointer gives ARGUMENT_REQUIRED and a length over MAX_BIT_LENGTH gives TOO_MANY. After
// both, the 4-bit value set first must be intact.
TEST(BitsTest, BadArgumentsRaiseAndLeaveTheValue)
{
    const uint8_t data[] = {0xF0};
    Bits bits;
    bits.setAsn1Bytes(data, 4);
    try {
        bits.setAsn1Bytes(nullptr, 8);
        FAIL() << "null data accepted";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
    try {
        bits.setAsn1Bytes(data, Bits::MAX_BIT_LENGTH + 1);
        FAIL() << "oversized length accepted";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::TOO_MANY);
        EXPECT_STREQ(e.what(), "Bit-size too big.");
    }
    EXPECT_EQ(asn1(bits), std::vector<uint8_t>({0xF0}));
    EXPECT_EQ(bits.getBitLength(), 4u);
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// python3 reads "bitstring-of-0-and-1" lines and prints, per line, the DER
// content of the BIT STRING (unused-bit count and bytes, unused bits zero)
// and the minimal big-endian integer whose bit i is the string's bit i ("-"
// for zero).
const char* const ORACLE = R"PY(
import sys
for line in open(sys.argv[1]):
    s = line.strip()
    n = len(s)
    pad = (8 - n % 8) % 8
    value = int(s + '0' * pad, 2) if n else 0
    der = bytes([pad]) + value.to_bytes((n + 7) // 8, 'big')
    integer = int(s[::-1], 2) if n else 0
    out = integer.to_bytes((integer.bit_length() + 7) // 8, 'big')
    print(der.hex(), out.hex() or '-')
)PY";

TEST(BitsTest, BitStringFormsMatchPython)
{
    const char* python = "/usr/bin/python3";
    if (access(python, X_OK) != 0)
        MISSING_PREREQUISITE() << "python3 is not installed";
    test_support::TempDir dir;
    ASSERT_FALSE(dir.path.empty()) << "no temporary directory";
    const std::string base = dir.file("bits");
    ASSERT_TRUE(dir.write("bits.py", ORACLE));
    std::mt19937 random(5);
    std::vector<std::string> strings;
    for (int i = 0; i < 300; ++i) {
        // The first 100 strings take every length from 0 to 99, which covers each unused-bit count
        // and the empty string; the rest are random up to 699 bits.
        uint32_t length = i < 100 ? static_cast<uint32_t>(i) : static_cast<uint32_t>(random() % 700);
        std::string s;
        for (uint32_t k = 0; k < length; ++k)
            s += (random() & 1) ? '1' : '0';
        strings.push_back(s);
    }
    std::string lines;
    for (const std::string& s : strings)
        lines += s + '\n';
    ASSERT_TRUE(dir.write("bits.in", lines));
    std::string command = std::string(python) + " " + base + ".py " + base + ".in > " + base + ".out";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream out(base + ".out");
    for (const std::string& s : strings) {
        std::string der, value;
        ASSERT_TRUE(bool(out >> der >> value)) << s;
        // Packs the string in ASN.1 order: character k goes to bit 7 - k % 8 of byte k / 8.
        std::vector<uint8_t> bytes((s.size() + 7) / 8, 0);
        for (size_t k = 0; k < s.size(); ++k)
            if (s[k] == '1')
                bytes[k / 8] |= static_cast<uint8_t>(0x80 >> (k % 8));
        Bits bits;
        bits.setAsn1Bytes(bytes.data(), s.size());
        std::vector<uint8_t> content = asn1(bits);
        // Prepends the unused-bit count, as DER does; for example a 21-bit string gets 3.
        content.insert(content.begin(), static_cast<uint8_t>((8 - s.size() % 8) % 8));
        EXPECT_EQ(hex(content), der) << s;
        std::string ours = hex(integer(bits));
        // The oracle prints - where the integer has no bytes.
        EXPECT_EQ(ours.empty() ? "-" : ours, value) << s;
    }
}

// openssl judges a DER BIT STRING built from our bytes: it must parse and
// show the content unchanged.
TEST(BitsTest, OpensslParsesTheDerBitString)
{
    const char* openssl = "/usr/bin/openssl";
    if (access(openssl, X_OK) != 0)
        MISSING_PREREQUISITE() << "openssl is not installed";
    const uint8_t data[] = {0xB5, 0x6F, 0xFF};
    Bits bits;
    // 21 bits fill three bytes with 3 unused, and the ASN.1 form clears them, so FF becomes F8.
    // The DER header is tag 0x03 and a length that counts the unused-bit byte, followed by that
    // count of 3.
    bits.setAsn1Bytes(data, 21);
    std::vector<uint8_t> content = asn1(bits);
    std::vector<uint8_t> der = {0x03, static_cast<uint8_t>(content.size() + 1), 3};
    der.insert(der.end(), content.begin(), content.end());
    test_support::TempDir dir;
    ASSERT_TRUE(dir.write("bits.der", std::string(der.begin(), der.end())));
    const std::string base = dir.file("bits");
    // stderr is merged into the output, so any openssl complaint is shown if a check fails.
    std::string command = std::string(openssl) + " asn1parse -inform DER -dump -in " + base + ".der 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_NE(output.find("BIT STRING"), std::string::npos) << output;
    // The dump shows the unused-bit count followed by the content bytes.
    EXPECT_NE(output.find("03 b5 6f f8"), std::string::npos) << output;
}

} // namespace
