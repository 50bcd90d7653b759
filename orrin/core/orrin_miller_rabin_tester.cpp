#include "orrin_miller_rabin_tester.h"

namespace orrin {

namespace {

enum class Screen { COMPOSITE, PRIME, UNKNOWN };

// Settles what needs no round: below 2, 2 and 3, even values. Every value
// that gets past it is odd and at least 5, so n - 1 has a lowest set bit
// a >= 1 and the bases 2 .. n - 2 exist.
Screen screen(const BigIntCore& n)
{
    if (n.isNegative() || n.compare(2) < 0)
        return Screen::COMPOSITE;
    if (n.compare(3) <= 0)
        return Screen::PRIME;
    return n.isEven() ? Screen::COMPOSITE : Screen::UNKNOWN;
}

// One round on an odd n >= 5 with a fresh random base.
bool round(const BigIntCore& n, const BigIntCore& nMinusOne, uint64_t a, const BigIntCore& m,
           Randomizer& random)
{
    bool wipe = n.isSecure();
    uint64_t bits = n.bitLength();
    BigIntCore x;
    x.setSecure(wipe);
    do {
        x.randBits(bits, random);
    } while (x.compare(1) <= 0 || x.compare(n) >= 0);
    BigIntCore z = x.modExp(m, n);
    for (uint64_t j = 0;;) {
        if ((j == 0 && z.compare(1) == 0) || z.compare(nMinusOne) == 0)
            return true;
        if (j > 0 && z.compare(1) == 0)
            return false;
        if (++j >= a)
            return false;
        z = z.square().mod(n);
    }
}

struct Decomposition {
    BigIntCore nMinusOne;
    uint64_t a;
    BigIntCore m;
};

// n - 1 = 2^a * m with m odd.
Decomposition decompose(const BigIntCore& n)
{
    Decomposition d;
    d.nMinusOne = n;
    d.nMinusOne.subtract(1u);
    d.a = d.nMinusOne.getLowestSetBit();
    d.m = d.nMinusOne;
    d.m.shiftRight(d.a);
    return d;
}

} // namespace

MillerRabinTester::~MillerRabinTester() = default;

bool MillerRabinTester::test(const BigIntCore& n, Randomizer& random)
{
    Screen first = screen(n);
    if (first != Screen::UNKNOWN)
        return first == Screen::PRIME && !safePrime;
    if (rounds == 0)
        return true;
    Decomposition dn = decompose(n);
    if (!safePrime) {
        for (uint32_t i = 0; i < rounds; ++i)
            if (!round(n, dn.nMinusOne, dn.a, dn.m, random))
                return false;
        return true;
    }
    // q = (n - 1) / 2 is odd only for n = 3 mod 4; otherwise it is even and
    // can be prime only as q = 2 (n = 5).
    BigIntCore q(dn.nMinusOne);
    q.shiftRight(1);
    Screen second = screen(q);
    if (second == Screen::COMPOSITE)
        return false;
    Decomposition dq = decompose(q);
    for (uint32_t i = 0; i < rounds; ++i) {
        if (!round(n, dn.nMinusOne, dn.a, dn.m, random))
            return false;
        if (second == Screen::UNKNOWN && !round(q, dq.nMinusOne, dq.a, dq.m, random))
            return false;
    }
    return true;
}

} // namespace orrin
