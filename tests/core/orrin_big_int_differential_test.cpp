// Differential test of the big-integer arithmetic against python3's int:
// operands of mixed sizes and signs are generated here with a fixed seed,
// python computes every expected result in one run, and each line is
// compared with ours.
#include "orrin_big_int_core.h"
#include "orrin_exception.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orrin::BigIntCore;

// A fixed interpreter path, checked by REQUIRE_PROGRAM and run through std::system.
const char* const PYTHON = "/usr/bin/python3";

// Reads "a b m e s" per line (hex, signed) and prints, per line, the results
// in the order compute() below produces them; "E" marks an operation that
// has no result (division by zero, no inverse).
const char* const ORACLE = R"PY(
import sys, math
def trunc_divmod(a, b):
    q = abs(a) // abs(b)
    if (a < 0) != (b < 0):
        q = -q
    return q, a - q * b
def sbytes(a):
    n = 1
    while True:
        try:
            return a.to_bytes(n, 'big', signed=True).hex()
        except OverflowError:
            n += 1
def mag_shift_right(a, s):
    r = abs(a) >> s
    return -r if a < 0 else r
def h(x):
    return format(x, 'x')
out = []
for line in open(sys.argv[1]):
    a, b, m, e, s = line.split()
    a, b, m, e, s = int(a, 16), int(b, 16), int(m, 16), int(e, 16), int(s)
    r = [h(a + b), h(a - b), h(a * b), h(a * a)]
    if b == 0:
        r += ['E', 'E', 'E']
    else:
        q, rem = trunc_divmod(a, b)
        r += [h(q), h(rem), h(a % abs(b))]
    r.append(h(math.gcd(a, b)))
    if m <= 0:
        r += ['E', 'E', 'E']
    else:
        r.append(h(pow(a, e, m)))
        for exponent in (-1, -e):
            try:
                r.append(h(pow(a, exponent, m)))
            except ValueError:
                r.append('E')
    r.append(sbytes(a))
    r.append(abs(a).to_bytes(max(1, (abs(a).bit_length() + 7) // 8), 'big').hex())
    r += [str(a), format(a, 'o'), format(a, 'b') if abs(a) < (1 << 300) else '-']
    r += [h(a << s if a >= 0 else -((-a) << s)), h(mag_shift_right(a, s))]
    r.append(str(abs(a).bit_length() - (1 if a < 0 and (abs(a) & (abs(a) - 1)) == 0 else 0) if a != 0 else 1))
    out.append(' '.join(r))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)PY";

// Lowercase text in the given base, sized by getTextCapacity and cut to the count toChars returns.
std::string text(const BigIntCore& v, uint32_t base)
{
    std::vector<char> buffer(v.getTextCapacity(base));
    uint32_t n = v.toChars(buffer.data(), uint32_t(buffer.size()), base, false);
    return std::string(buffer.data(), n);
}

// Lowercase hex with no separators, the same form Python's bytes.hex() prints.
std::string hexBytes(const uint8_t* p, uint32_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint32_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Turns any orrin::exception into "E", the oracle's marker for an operation without a result.
template <typename F>
std::string orError(F f)
{
    try {
        return f();
    } catch (const orrin::exception&) {
        return "E";
    }
}

// Produces the fields in the same order as the oracle line, 19 in all, which matches NAMES. A zero
// divisor or a non-positive modulus fills its three fields with E, so the counts still line up.
std::vector<std::string> compute(const BigIntCore& a, const BigIntCore& b, const BigIntCore& m, const BigIntCore& e,
                                 uint32_t s)
{
    std::vector<std::string> r;
    BigIntCore t(a);
    t.add(b);
    r.push_back(text(t, 16));
    t = a;
    t.subtract(b);
    r.push_back(text(t, 16));
    BigIntCore p;
    a.multiply(b, p);
    r.push_back(text(p, 16));
    r.push_back(text(a.square(), 16));
    if (b.isZero()) {
        r.insert(r.end(), {"E", "E", "E"});
    } else {
        BigIntCore q, rem;
        a.divideAndRemainder(b, q, rem);
        r.push_back(text(q, 16));
        r.push_back(text(rem, 16));
        BigIntCore absB(b);
        absB.abs();
        // mod takes the absolute divisor, matching the oracle's a % abs(b).
        r.push_back(text(a.mod(absB), 16));
    }
    r.push_back(text(a.gcd(b), 16));
    if (m.isNegative() || m.isZero()) {
        r.insert(r.end(), {"E", "E", "E"});
    } else {
        r.push_back(text(a.modExp(e, m), 16));
        r.push_back(orError([&] { return text(a.modInverse(m), 16); }));
        BigIntCore ne(e);
        ne.negate();
        r.push_back(orError([&] { return text(a.modExp(ne, m), 16); }));
    }
    // getByteLength(true) gives the minimal signed length, the same length the oracle finds by
    // trying n = 1, 2, and so on.
    std::vector<uint8_t> bytes(a.getByteLength(true));
    uint32_t n = uint32_t(bytes.size());
    a.getBeBytes(bytes.data(), n);
    r.push_back(hexBytes(bytes.data(), n));
    // The unsigned length is at least one byte, so zero prints as 00, as with the oracle's max(1,
    // ...).
    bytes.assign(a.getByteLength(false), 0);
    n = uint32_t(bytes.size());
    a.getUnsignedBeBytes(bytes.data(), n);
    r.push_back(hexBytes(bytes.data(), n));
    r.push_back(text(a, 10));
    r.push_back(text(a, 8));
    r.push_back(a.bitLength() < 300 ? text(a, 2) : "-");
    t = a;
    // Both shifts act on the magnitude and keep the sign, as in the oracle's a << s and
    // mag_shift_right.
    t.shiftLeft(s);
    r.push_back(text(t, 16));
    t = a;
    t.shiftRight(s);
    r.push_back(text(t, 16));
    r.push_back(std::to_string(a.bitLength()));
    return r;
}

class OperandMaker {
public:
    explicit OperandMaker(uint64_t seed) : rng(seed) {}

    // Mixed sizes, signs and word patterns (runs of zeros and all-ones words
    // make the corner cases of carries, borrows and quotient estimates).
    BigIntCore make(uint32_t maxWords, bool allowNegative)
    {
        static const uint32_t SPECIAL[] = {0, 1, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFEu};
        // The word count runs from 0 to maxWords inclusive, so zero operands occur.
        uint32_t n = uint32_t(rng() % (maxWords + 1));
        // About one operand in three is built from the special words instead of random ones.
        bool patterned = rng() % 3 == 0;
        std::vector<uint8_t> bytes;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t w = patterned ? SPECIAL[rng() % 6] : uint32_t(rng());
            for (int k = 3; k >= 0; --k)
                bytes.push_back(uint8_t(w >> (8 * k)));
        }
        // Half the time the top byte is masked with random bits, so the top word is often shorter
        // than 32 bits.
        if (!bytes.empty() && rng() % 2)
            bytes[0] &= uint8_t(rng());
        BigIntCore v;
        v.setUnsignedBeBytes(bytes.data(), uint32_t(bytes.size()));
        // The sign is made negative half the time, and only when allowed.
        if (allowNegative && rng() % 2)
            v.negate();
        return v;
    }

    uint32_t below(uint32_t n) { return uint32_t(rng() % n); }

private:
    std::mt19937_64 rng;
};

struct Case {
    BigIntCore a, b, m, e;
    uint32_t s;
};

// Unsigned only: there is no minus handling, unlike the core test's helper.
BigIntCore fromHex(const char* hex)
{
    std::vector<uint8_t> bytes;
    std::string h(hex);
    if (h.size() % 2)
        h = "0" + h;
    for (size_t i = 0; i < h.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(h.substr(i, 2), nullptr, 16)));
    BigIntCore v;
    v.setUnsignedBeBytes(bytes.data(), uint32_t(bytes.size()));
    return v;
}

// The hex of a number whose 32-bit words (from the right) are each widened
// to 64 bits: the top bit stays on top, a word of ones below it (with or
// without its lowest bit) stays one, small values stay as they are
// ("80000001" gives "8000000000000001", "fffffffe" "fffffffffffffffe").
std::string widened(const std::string& hex)
{
    // Pads on the left to a multiple of 8 digits so that each slice is one 32-bit word. For
    // example, "7fffffff" has rest 0x7FFFFFFF and top bit 0, which gives 7fffffffffffffff.
    const std::string padded = std::string((8 - hex.size() % 8) % 8, '0') + hex;
    std::string out;
    for (size_t i = 0; i < padded.size(); i += 8) {
        const uint32_t w = uint32_t(std::stoul(padded.substr(i, 8), nullptr, 16));
        const uint64_t rest = w & 0x7FFFFFFFu;
        const uint64_t ones = ~uint64_t(0) >> 1;
        const uint64_t low = rest == 0x7FFFFFFFu ? ones : rest == 0x7FFFFFFEu ? ones - 1 : rest;
        char text[17];
        std::snprintf(text, sizeof(text), "%016llx",
                      static_cast<unsigned long long>((uint64_t(w >> 31) << 63) | low));
        out += text;
    }
    return out;
}

std::vector<Case> makeCases()
{
    std::vector<Case> cases;
    // A fixed seed makes every run build the same operands, so a failure reproduces.
    OperandMaker maker(0x5EED2026);
    for (int i = 0; i < 1500; ++i) {
        Case c;
        // The first 1000 a values are at most 12 words and the rest up to 70. Every fourth b is at
        // most 3 words, every fifth m at most 4, every seventh m may be negative, and every third
        // e is at most one word.
        c.a = maker.make(i < 1000 ? 12 : 70, true);
        c.b = maker.make(i % 4 == 0 ? 3 : 40, true);
        c.m = maker.make(i % 5 == 0 ? 4 : 34, i % 7 == 0);
        c.e = maker.make(i % 3 == 0 ? 1 : 20, false);
        c.s = maker.below(200);
        cases.push_back(c);
    }
    // Even moduli with long runs of trailing zeros: the inverse modulo 2^k
    // takes the Euclidean path above 64 bits.
    for (int i = 0; i < 60; ++i) {
        Case c;
        c.a = maker.make(30, true);
        c.b = maker.make(8, true);
        c.m = maker.make(6, false);
        // setBit(0) makes the base odd, so shifting by 30 to 179 gives a modulus with exactly that
        // many trailing zero bits.
        c.m.setBit(0).shiftLeft(30 + maker.below(150));
        c.e = maker.make(10, false);
        c.s = maker.below(64);
        cases.push_back(c);
    }
    // Divisions whose first quotient-digit estimate survives both corrections
    // and is still one too big, so the divisor has to be added back.
    const char* const ADD_BACK[][2] = {
        {"800000000000000000000003", "200000000000000000000001"},
        {"000080000000000000000003", "000020000000000000000001"},
        {"80000000800000010000000000000000", "800000008000000100000001"},
        {"2ffffffff7fffffff7fffffff8000000000000002", "18000000000000001"},
        {"8000000180000000000000007fffffff00000000", "8000000180000000fffffffefffffffe"},
        {"80000000ffffffff80000000800000018000000080000001800000007fffffff", "100000001ffffffff8000000000000001"},
        {"8000000000000000000000000000000000000000", "80000000000000000000000000000001"},
    };
    // Divisions run on 64-bit digits: the same patterns with every 32-bit
    // word widened to 64 bits make the same corner cases there.
    for (const auto& pair : ADD_BACK) {
        for (bool wide : {false, true}) {
            // Shifts 0, 13, 26, 39 and 52 apply to both operands, which keeps the quotient but
            // moves the word alignment.
            for (int shift = 0; shift < 64; shift += 13) {
                Case c;
                c.a = fromHex(wide ? widened(pair[0]).c_str() : pair[0]);
                c.b = fromHex(wide ? widened(pair[1]).c_str() : pair[1]);
                c.a.shiftLeft(uint64_t(shift));
                c.b.shiftLeft(uint64_t(shift));
                // A fixed modulus and exponent let the remaining fields of these division cases
                // still be checked.
                c.m = fromHex("fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffeff");
                c.e = fromHex("10001");
                c.s = uint32_t(shift);
                cases.push_back(c);
            }
        }
    }
    return cases;
}

TEST(BigIntDifferential, MatchesPythonIntegers)
{
    REQUIRE_PROGRAM(PYTHON);
    test_support::TempDir dir;
    ASSERT_FALSE(dir.path.empty()) << "no temporary directory";
    const std::string script = dir.file("oracle.py");
    const std::string input = dir.file("operands.txt");
    const std::string expected = dir.file("expected.txt");
    std::vector<Case> cases = makeCases();
    std::ostringstream operands;
    for (const Case& c : cases)
        operands << text(c.a, 16) << ' ' << text(c.b, 16) << ' ' << text(c.m, 16) << ' ' << text(c.e, 16) << ' '
                 << c.s << '\n';
    ASSERT_TRUE(dir.write("oracle.py", ORACLE));
    ASSERT_TRUE(dir.write("operands.txt", operands.str()));
    std::string command = std::string(PYTHON) + " " + script + " " + input + " " + expected;
    // A non-zero exit status from the interpreter fails the test before any line is compared.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream out(expected);
    static const char* const NAMES[] = {"add",     "subtract", "multiply", "square",   "quotient", "remainder",
                                        "mod",     "gcd",      "modExp",   "inverse",  "modExp(-e)",
                                        "beBytes", "unsigned", "decimal",  "octal",    "binary",
                                        "shl",     "shr",      "bitLength"};
    size_t index = 0;
    std::string line;
    // Each oracle line is split on whitespace and compared field by field with compute's results
    // for the matching case, and NAMES labels any mismatch.
    while (std::getline(out, line)) {
        // More output lines than cases fails here, and fewer is caught by the final count check.
        ASSERT_LT(index, cases.size());
        const Case& c = cases[index];
        std::istringstream fields(line);
        std::vector<std::string> want;
        for (std::string f; fields >> f;)
            want.push_back(f);
        std::vector<std::string> got = compute(c.a, c.b, c.m, c.e, c.s);
        ASSERT_EQ(want.size(), got.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(got[k], want[k]) << NAMES[k] << " of a=" << text(c.a, 16) << " b=" << text(c.b, 16)
                                       << " m=" << text(c.m, 16) << " e=" << text(c.e, 16) << " s=" << c.s;
        ++index;
    }
    EXPECT_EQ(index, cases.size());
}

} // namespace
