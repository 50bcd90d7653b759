#include "orrin_lucas_lehmer_tester.h"

#include "orrin_montgomery_context.h"

#include <utility>

namespace orrin {

namespace {

// Jacobi symbol (a/n) for word-sized a and odd n.
int jacobiWords(uint64_t a, uint64_t n)
{
    int result = 1;
    a %= n;
    while (a != 0) {
        while ((a & 1) == 0) {
            a >>= 1;
            if ((n & 7) == 3 || (n & 7) == 5)
                result = -result;
        }
        uint64_t t = a;
        a = n;
        n = t;
        if ((a & 3) == 3 && (n & 3) == 3)
            result = -result;
        a %= n;
    }
    return n == 1 ? result : 0;
}

// Jacobi symbol (d/n) for a small d and an odd n > 0.
int jacobi(int64_t d, const BigIntCore& n)
{
    uint64_t a = d < 0 ? uint64_t(-d) : uint64_t(d);
    int result = 1;
    uint32_t low = n.getMagnitudeWord(0);
    if (d < 0 && (low & 3) == 3)
        result = -result;
    if (n.getLength() <= 2) {
        uint64_t value = uint64_t(n.getMagnitudeWord(1)) << 32 | low;
        return result * jacobiWords(a, value);
    }
    // n is far above a: take out the factors of two, then swap by quadratic
    // reciprocity and continue on words.
    while (a != 0 && (a & 1) == 0) {
        a >>= 1;
        if ((low & 7) == 3 || (low & 7) == 5)
            result = -result;
    }
    if (a == 1)
        return result;
    if ((a & 3) == 3 && (low & 3) == 3)
        result = -result;
    return result * jacobiWords(n.modWord(uint32_t(a)), a);
}

bool isPerfectSquare(const BigIntCore& n)
{
    // Odd squares are 1 modulo 8; most values are settled there.
    if ((n.getMagnitudeWord(0) & 7) != 1)
        return false;
    BigIntCore x(1);
    x.shiftLeft((n.bitLength() + 1) / 2);
    while (true) {
        BigIntCore y = n.divide(x);
        y.add(x);
        y.shiftRight(1);
        if (y.compare(x) >= 0)
            break;
        x.swap(y);
    }
    return x.square().compare(n) == 0;
}

} // namespace

LucasLehmerTester::~LucasLehmerTester() = default;

bool LucasLehmerTester::test(const BigIntCore& n, Randomizer&)
{
    if (n.isNegative() || n.compare(2) < 0)
        return false;
    if (n.compare(2) == 0)
        return true;
    if (n.isEven() || isPerfectSquare(n))
        return false;
    int64_t d = 5;
    while (jacobi(d, n) != -1)
        d = d > 0 ? -(d + 2) : -d + 2;

    bool wipe = n.isSecure();
    MontgomeryContext context(n);
    const uint32_t limbs = context.getLimbs();
    MontgomeryWords work(size_t(limbs) * 5);
    uint64_t* u = work + 0;
    uint64_t* v = work + limbs;
    uint64_t* dm = work + 2 * size_t(limbs);
    uint64_t* t1 = work + 3 * size_t(limbs);
    uint64_t* t2 = work + 4 * size_t(limbs);
    BigIntCore one(1);
    context.toMontgomery(u, one);
    context.toMontgomery(v, one);
    BigIntCore dValue(d);
    dValue.setSecure(wipe);
    context.toMontgomery(dm, dValue.mod(n));

    BigIntCore k(n);
    k.add(1u);
    for (int64_t i = int64_t(k.bitLength()) - 2; i >= 0; --i) {
        // U2k = Uk Vk; V2k = (Vk^2 + D Uk^2) / 2
        context.multiply(t1, u, v);
        context.square(t2, u);
        context.multiply(t2, t2, dm);
        context.square(v, v);
        context.add(v, v, t2);
        context.halve(v, v);
        std::swap(u, t1);
        if (k.testBit(uint64_t(i))) {
            // U2k+1 = (U2k + V2k) / 2; V2k+1 = (V2k + D U2k) / 2
            context.add(t1, u, v);
            context.halve(t1, t1);
            context.multiply(t2, dm, u);
            context.add(v, v, t2);
            context.halve(v, v);
            std::swap(u, t1);
        }
    }
    return context.isZero(u);
}

} // namespace orrin
