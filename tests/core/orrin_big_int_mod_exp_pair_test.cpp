// BigIntCore::modExpPair against python3's pow: pairs of moduli of every
// limb count the vector form handles (and of sizes it leaves to the general
// way), made here with a fixed seed, with bases and exponents at their
// edges, short public and secret exponents included. On a processor with AVX-512 IFMA the pairs that fit go the vector
// way, elsewhere through modExp: both must give python's results. The same for ModularProducts, the products modulo
// one modulus that the RSA blinding uses.
#include "orrin_big_int_core.h"
#include "orrin_exception.h"
#include "orrin_modular_products.h"
#include "orrin_montgomery_ifma.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using orrin::BigIntCore;
using orrin::ModularProducts;
using orrin::MontgomeryIfma;

const char* const PYTHON = "/usr/bin/python3";

// Reads "x1 e1 m1 x2 e2 m2" per line (hex) and prints both powers.
const char* const POWERS = R"PY(
import sys
out = []
for line in open(sys.argv[1]):
    x1, e1, m1, x2, e2, m2 = (int(v, 16) for v in line.split())
    out.append('%x %x' % (pow(x1, e1, m1), pow(x2, e2, m2)))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)PY";

// Reads "a b m" per line (hex) and prints the product modulo m.
const char* const PRODUCTS = R"PY(
import sys
out = []
for line in open(sys.argv[1]):
    a, b, m = (int(v, 16) for v in line.split())
    out.append('%x' % (a * b % m))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)PY";

// Runs a python oracle over the input lines; its output lines.
std::vector<std::string> askPython(const char* oracle, const std::vector<std::string>& lines)
{
    test_support::TempDir dir;
    {
        std::ofstream in(dir.file("in.txt"));
        for (const std::string& line : lines)
            in << line << '\n';
        std::ofstream script(dir.file("oracle.py"));
        script << oracle;
    }
    const std::string command = std::string(PYTHON) + " " + dir.file("oracle.py") + " " + dir.file("in.txt") + " " +
                                dir.file("out.txt");
    std::vector<std::string> answers;
    if (std::system(command.c_str()) != 0)
        return answers;
    std::ifstream out(dir.file("out.txt"));
    for (std::string line; std::getline(out, line);)
        answers.push_back(line);
    return answers;
}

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

    std::vector<std::string> lines;
    for (const Case& c : cases)
        lines.push_back(hex(c.x1) + ' ' + hex(c.e1) + ' ' + hex(c.m1) + ' ' + hex(c.x2) + ' ' + hex(c.e2) + ' ' +
                        hex(c.m2));
    const std::vector<std::string> answers = askPython(POWERS, lines);
    ASSERT_EQ(cases.size(), answers.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string& line = answers[i];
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

// Products modulo one modulus, two at a time, at every limb count of the
// vector form and past it (the general way), with factors of 0, 1, m - 1
// and random ones, a result written over its own factor, against python.
TEST(ModularProducts, MatchPythonForEveryLimbCount)
{
    if (access(PYTHON, X_OK) != 0)
        MISSING_PREREQUISITE() << "python3 is not installed";
    Maker make(20261213);
    struct Product {
        BigIntCore a, b, m, got;
    };
    std::vector<Product> products;
    // Sizes at the top of a limb count (m just below R / 4) are where a
    // Montgomery product most often ends between m and 2m.
    for (uint32_t bits : {2u, 3u, 50u, 52u, 53u, 414u, 416u, 1024u, 2047u, 2048u, MontgomeryIfma::MAX_BITS,
                          MontgomeryIfma::MAX_BITS + 1, 3072u}) {
        const BigIntCore m = make.oddModulus(bits);
        const ModularProducts modular(m);
        BigIntCore top(m);
        top.subtract(1u);
        const BigIntCore random1 = make.exactly(make.below(bits) + 1).mod(m);
        const BigIntCore random2 = make.exactly(bits).mod(m);
        std::vector<std::array<BigIntCore, 2>> factors = {
            {random1, random2}, {top, top}, {BigIntCore(), random1}, {BigIntCore(1), top}};
        for (int i = 0; i < 24; ++i)
            factors.push_back({make.exactly(bits).mod(m), make.exactly(bits).mod(m)});
        for (size_t i = 0; i + 1 < factors.size(); i += 2) {
            Product first{factors[i][0], factors[i][1], m, BigIntCore(9)};
            Product second{factors[i + 1][0], factors[i + 1][1], m, BigIntCore(9)};
            modular.pair(first.got, first.a, first.b, second.got, second.a, second.b);
            EXPECT_TRUE(first.got.isSecure() && second.got.isSecure()) << bits << " bits";
            products.push_back(first);
            products.push_back(second);
        }
        // A single product, its result over its first factor.
        Product single{random2, random1, m, random2};
        modular.product(single.got, single.got, single.b);
        products.push_back(single);
    }
    std::vector<std::string> lines;
    for (const Product& p : products)
        lines.push_back(hex(p.a) + ' ' + hex(p.b) + ' ' + hex(p.m));
    const std::vector<std::string> answers = askPython(PRODUCTS, lines);
    ASSERT_EQ(products.size(), answers.size());
    for (size_t i = 0; i < products.size(); ++i)
        EXPECT_EQ(answers[i], hex(products[i].got)) << "product " << i << ", " << products[i].m.bitLength() << " bits";
}

TEST(ModularProducts, RefusesWhatItCannotTake)
{
    // The error code a call raised, or -1 when it raised nothing.
    const auto raisedCode = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const orrin::exception& e) {
            return int(e.getCode());
        }
        return -1;
    };
    const int required = int(orrin::ErrorCode::ARGUMENT_REQUIRED);
    Maker make(5);
    const BigIntCore m = make.oddModulus(1024);
    BigIntCore even(m);
    even.add(1u);
    BigIntCore negative(7);
    negative.negate();
    for (const BigIntCore& modulus : {even, BigIntCore(1), negative})
        EXPECT_EQ(required, raisedCode([&] { ModularProducts{modulus}; })) << hex(modulus);
    const ModularProducts modular(m);
    BigIntCore r(5);
    for (const BigIntCore& factor : {m, make.exactly(1100), negative}) {
        EXPECT_EQ(required, raisedCode([&] { modular.product(r, factor, BigIntCore(3)); })) << hex(factor);
        EXPECT_TRUE(r.equals(5));
    }
}
