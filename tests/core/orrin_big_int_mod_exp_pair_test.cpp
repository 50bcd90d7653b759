// BigIntCore::modExpPair against python3's pow: pairs of moduli of every
// limb count the vector form handles (and of sizes it leaves to the general
// way), made here with a fixed seed, with bases and exponents at their
// edges, short public and secret exponents included. On a processor with AVX-512 IFMA the pairs that fit go the vector
// way, elsewhere through modExp: both must give python's results.
#include "orrin_big_int_core.h"
#include "orrin_montgomery_ifma.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using orrin::BigIntCore;
using orrin::MontgomeryIfma;

const char* const PYTHON = "/usr/bin/python3";

// Reads "x1 e1 m1 x2 e2 m2" per line (hex) and prints both powers.
const char* const ORACLE = R"PY(
import sys
out = []
for line in open(sys.argv[1]):
    x1, e1, m1, x2, e2, m2 = (int(v, 16) for v in line.split())
    out.append('%x %x' % (pow(x1, e1, m1), pow(x2, e2, m2)))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)PY";

std::string hex(const BigIntCore& v)
{
    std::vector<char> buffer(v.getTextCapacity(16));
    const uint32_t n = v.toChars(buffer.data(), uint32_t(buffer.size()), 16, false);
    return std::string(buffer.data(), n);
}

class Maker {
public:
    explicit Maker(uint64_t seed) : rng(seed) {}

    // A value of exactly `bits` bits (0 for none).
    BigIntCore exactly(uint32_t bits)
    {
        BigIntCore v;
        if (bits == 0)
            return v;
        std::vector<uint8_t> bytes((bits + 7) / 8);
        for (uint8_t& b : bytes)
            b = uint8_t(rng());
        bytes[0] &= uint8_t(0xFF >> (8 * bytes.size() - bits));
        bytes[0] |= uint8_t(0x80 >> (8 * bytes.size() - bits));
        v.setUnsignedBeBytes(bytes.data(), uint32_t(bytes.size()));
        return v;
    }

    BigIntCore oddModulus(uint32_t bits)
    {
        BigIntCore m = exactly(bits);
        if (m.isEven())
            m.add(1u);
        return m;
    }

    uint32_t below(uint32_t n) { return uint32_t(rng() % n); }

private:
    std::mt19937_64 rng;
};

struct Case {
    BigIntCore x1, e1, m1, x2, e2, m2;
};

} // namespace

TEST(BigIntModExpPair, MatchesPythonForEveryLimbCount)
{
    if (access(PYTHON, X_OK) != 0)
        MISSING_PREREQUISITE() << "python3 is not installed";
    Maker make(20240611);
    std::vector<Case> cases;
    // Moduli around each limb and vector boundary (52-bit limbs, eight to a
    // vector, 4m < R), the RSA sizes, the largest that fits and one past it.
    std::vector<uint32_t> sizes = {2, 3, 50, 51, 52, 53, 100, 102, 103, 414, 415, 416, 417, 512, 830, 831, 1024,
                                   1246, 1247, 1248, 1536, 1662, 1663, 2048, MontgomeryIfma::MAX_BITS,
                                   MontgomeryIfma::MAX_BITS + 1, 2100};
    for (uint32_t bits : sizes) {
        for (int round = 0; round < 3; ++round) {
            Case c;
            c.m1 = make.oddModulus(bits);
            // The same bit count, or one less: both need the same limbs
            // unless the count sits right on a boundary.
            c.m2 = make.oddModulus(bits > 3 && round == 1 ? bits - 1 : bits);
            // Bases below m, of n or more, zero and one; exponents of full
            // size, short, zero and one.
            c.x1 = round == 0 ? make.exactly(bits - 1) : round == 1 ? make.exactly(bits + 40) : BigIntCore(1);
            c.x2 = round == 2 ? BigIntCore() : make.exactly(make.below(bits) + 1);
            c.e1 = round == 2 ? BigIntCore() : make.exactly(bits);
            c.e2 = round == 2 ? BigIntCore(1) : make.exactly(make.below(bits) + 1);
            cases.push_back(c);
        }
        // Short public exponents take the bit-by-bit way (a check with a
        // public key's e); a short secret one keeps the pair on the table.
        for (bool secret : {false, true}) {
            Case c;
            c.m1 = make.oddModulus(bits);
            c.m2 = make.oddModulus(bits);
            c.x1 = make.exactly(bits - 1);
            c.x2 = make.exactly(make.below(bits) + 1);
            c.e1 = BigIntCore(65537);
            c.e2 = secret ? make.exactly(64) : BigIntCore(3);
            c.e2.setSecure(secret);
            cases.push_back(c);
        }
    }
    // Moduli that need different limb counts go the general way.
    cases.push_back({make.exactly(700), make.exactly(512), make.oddModulus(512), make.exactly(700),
                     make.exactly(1024), make.oddModulus(1024)});

    test_support::TempDir dir;
    {
        std::ofstream in(dir.file("in.txt"));
        for (const Case& c : cases)
            in << hex(c.x1) << ' ' << hex(c.e1) << ' ' << hex(c.m1) << ' ' << hex(c.x2) << ' ' << hex(c.e2) << ' '
               << hex(c.m2) << '\n';
        std::ofstream script(dir.file("oracle.py"));
        script << ORACLE;
    }
    const std::string command = std::string(PYTHON) + " " + dir.file("oracle.py") + " " + dir.file("in.txt") + " " +
                                dir.file("out.txt");
    ASSERT_EQ(0, std::system(command.c_str()));
    std::ifstream out(dir.file("out.txt"));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string line;
        ASSERT_TRUE(std::getline(out, line)) << "python stopped at case " << i;
        std::string r1;
        std::string r2;
        std::istringstream(line) >> r1 >> r2;
        BigIntCore p1(7);
        BigIntCore p2(7);
        BigIntCore::modExpPair(p1, c.x1, c.e1, c.m1, p2, c.x2, c.e2, c.m2);
        EXPECT_EQ(r1, hex(p1)) << "case " << i << ", " << c.m1.bitLength() << " bits";
        EXPECT_EQ(r2, hex(p2)) << "case " << i << ", " << c.m2.bitLength() << " bits";
    }
}

// The vector form takes what fits when the processor has the instructions,
// and declines the rest untouched.
TEST(BigIntModExpPair, VectorFormTakesWhatFits)
{
    Maker make(7);
    const BigIntCore m = make.oddModulus(1024);
    const BigIntCore x = make.exactly(1000);
    const BigIntCore e = make.exactly(1024);
    BigIntCore r1(5);
    BigIntCore r2(5);
    EXPECT_EQ(MontgomeryIfma::available(), MontgomeryIfma::modExpPair(r1, x, e, m, r2, x, e, m, true));
    if (MontgomeryIfma::available()) {
        EXPECT_EQ(hex(x.modExp(e, m)), hex(r1));
        EXPECT_EQ(hex(r1), hex(r2));
        EXPECT_TRUE(r1.isSecure());
    }
    BigIntCore even(m);
    even.add(1u);
    BigIntCore negative(x);
    negative.negate();
    const struct {
        const char* what;
        BigIntCore x, m2;
    } refused[] = {
        {"an even modulus", x, even},
        {"a modulus too large", x, make.oddModulus(MontgomeryIfma::MAX_BITS + 1)},
        {"another limb count", x, make.oddModulus(512)},
        {"a negative base", negative, m},
        {"a modulus below 3", x, BigIntCore(1)},
    };
    for (const auto& c : refused) {
        BigIntCore a(5);
        BigIntCore b(5);
        EXPECT_FALSE(MontgomeryIfma::modExpPair(a, c.x, e, m, b, x, e, c.m2, false)) << c.what;
        EXPECT_TRUE(a.equals(5) && b.equals(5)) << c.what;
    }
}
