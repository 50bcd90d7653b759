#include "orrin_montgomery_ifma.h"

// The instructions exist on x86-64 only; elsewhere every pair takes the
// general way.
#if defined(__x86_64__)

#include "orrin_montgomery_words.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace orrin {

namespace {

using u64 = uint64_t;
using u128 = unsigned __int128;

constexpr u64 MASK = (u64(1) << 52) - 1;
constexpr uint32_t LANES = 8;
constexpr uint32_t MAX_VECTORS = 6;
// The high halves of a product reach one lane above the top limb.
static_assert(MontgomeryIfma::MAX_BITS == (MAX_VECTORS * LANES - 1) * 52 - 2, "the largest modulus with 4m < R");
constexpr uint32_t WINDOW = 5;
constexpr uint32_t TABLE = 1u << WINDOW;

#define ORRIN_IFMA __attribute__((target("avx512f,avx512ifma")))

// The zeroing forms of the intrinsics throughout: the plain ones start from
// an undefined register, which the compiler takes for an uninitialised read.
ORRIN_IFMA inline u64 laneOne(__m512i x)
{
    return static_cast<u64>(_mm_extract_epi64(_mm512_maskz_extracti32x4_epi32(0xF, x, 0), 1));
}

// The lanes of low moved down by one, the lowest lane of high coming in on
// top.
ORRIN_IFMA inline __m512i shiftDown(__m512i high, __m512i low)
{
    return _mm512_maskz_alignr_epi64(0xFF, high, low, 1);
}

// One of the two sides: its modulus in limbs and -m^-1 mod 2^52.
struct Side {
    const u64* m;
    u64 k0;
};

// The lane layouts of x for the vector part of a product: `low` where the
// low halves of products land (limb j in lane j), `high` where the high
// halves land (limb j in lane j + 1). Lane 1 of `high` is zero: the high
// half of limb 0's product belongs to the scalar part. With `scalarLane1`
// (for the modulus), lane 1 of `low` is zero too: the scalar part takes the
// low half of m1 * y, so that the next lowest limb does not wait on y's
// products in the vector unit.
template <uint32_t V>
ORRIN_IFMA inline void layouts(__m512i* low, __m512i* high, const u64* x, bool scalarLane1)
{
    __m512i previous = _mm512_setzero_si512();
    for (uint32_t v = 0; v < V; ++v) {
        const __m512i current = _mm512_loadu_si512(x + LANES * v);
        low[v] = current;
        // Lane k takes lane k - 1 of x.
        high[v] = _mm512_maskz_alignr_epi64(0xFF, current, previous, LANES - 1);
        previous = current;
    }
    high[0] = _mm512_maskz_mov_epi64(0xFD, high[0]);
    if (scalarLane1)
        low[0] = _mm512_maskz_mov_epi64(0xFD, low[0]);
}

// acc + products, every lane moved down by one (lane 0 out, zero in on top),
// on both sides.
template <uint32_t V>
ORRIN_IFMA inline void joinAndMoveDown(__m512i* acc1, const __m512i* products1, __m512i* acc2,
                                       const __m512i* products2)
{
    for (uint32_t v = 0; v < V; ++v) {
        acc1[v] = _mm512_add_epi64(acc1[v], products1[v]);
        acc2[v] = _mm512_add_epi64(acc2[v], products2[v]);
    }
    for (uint32_t v = 0; v + 1 < V; ++v) {
        acc1[v] = shiftDown(acc1[v + 1], acc1[v]);
        acc2[v] = shiftDown(acc2[v + 1], acc2[v]);
    }
    acc1[V - 1] = shiftDown(_mm512_setzero_si512(), acc1[V - 1]);
    acc2[V - 1] = shiftDown(_mm512_setzero_si512(), acc2[V - 1]);
}

// Back to limbs of 52 bits, for a value below R. One round moves every
// lane's carry to the next lane; what is left to carry is at most one per
// lane, and it ripples only through lanes of all ones. Those carries are
// found on the lane masks at once, as the carries of one integer addition
// (generating lanes shifted up, plus propagating ones), instead of lane by
// lane.
template <uint32_t V>
ORRIN_IFMA inline void normalise(__m512i* acc)
{
    static_assert(V * LANES < 64, "the lane masks of all vectors fit one word");
    const __m512i mask = _mm512_set1_epi64(static_cast<long long>(MASK));
    __m512i previous = _mm512_setzero_si512();
    for (uint32_t v = 0; v < V; ++v) {
        const __m512i carry = _mm512_maskz_srli_epi64(0xFF, acc[v], 52);
        acc[v] = _mm512_add_epi64(_mm512_and_si512(acc[v], mask),
                                  _mm512_maskz_alignr_epi64(0xFF, carry, previous, LANES - 1));
        previous = carry;
    }
    u64 generate = 0;
    u64 propagate = 0;
    for (uint32_t v = 0; v < V; ++v) {
        generate |= u64(_mm512_cmpgt_epu64_mask(acc[v], mask)) << (LANES * v);
        propagate |= u64(_mm512_cmpeq_epu64_mask(acc[v], mask)) << (LANES * v);
    }
    const u64 carried = ((generate << 1) + propagate) ^ propagate;
    // x + 1 mod 2^52 is x - MASK masked.
    for (uint32_t v = 0; v < V; ++v)
        acc[v] = _mm512_and_si512(
            _mm512_mask_sub_epi64(acc[v], static_cast<__mmask8>(carried >> (LANES * v)), acc[v], mask), mask);
}

// out = a * b / R mod m, "almost": for a, b < 2m and 4m < R the result is
// below 2m, in limbs of 52 bits. R = 2^(52 * n). Both sides at once.
//
// Each step adds b[i] times a, then the multiple y of m that clears the
// lowest limb, and moves every limb down by one. The lowest limb is a 64-bit
// scalar: it takes the whole products a0 * b[i] and m0 * y and the low half
// of m1 * y, so that y follows from it without a round trip through the
// vector unit. The vectors take the rest (low halves of products on the
// lanes of their limbs, high halves one lane up) in two accumulators: the
// products of a, which do not wait on y, and those of y, started from zero
// and joined to the first at the next step's move. The next lowest limb is
// read from the first accumulator as soon as b[i]'s low halves are in: no
// other product of the step lands there. So a step waits on the previous
// one through a few scalar operations, not through a chain of vector
// multiply-adds. A lane stays below 2^64 until the normalisation at the
// end: it takes at most four values below 2^52 per step.
template <uint32_t V>
ORRIN_IFMA void multiplyPair(u64* out1, const u64* a1, const u64* b1, const Side& s1, u64* out2, const u64* a2,
                             const u64* b2, const Side& s2, uint32_t n)
{
    __m512i accA1[V], accA2[V], accM1[V], accM2[V];
    __m512i aLow1[V], aLow2[V], aHigh1[V], aHigh2[V], mLow1[V], mLow2[V], mHigh1[V], mHigh2[V];
    layouts<V>(aLow1, aHigh1, a1, false);
    layouts<V>(aLow2, aHigh2, a2, false);
    layouts<V>(mLow1, mHigh1, s1.m, true);
    layouts<V>(mLow2, mHigh2, s2.m, true);
    for (uint32_t v = 0; v < V; ++v)
        accA1[v] = accA2[v] = accM1[v] = accM2[v] = _mm512_setzero_si512();
    const __m512i zero = _mm512_setzero_si512();
    const u64 a01 = a1[0], a02 = a2[0];
    const u64 m01 = s1.m[0], m02 = s2.m[0];
    const u64 m11 = s1.m[1], m12 = s2.m[1];
    u64 low1 = 0, low2 = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const u64 bi1 = b1[i];
        const u64 bi2 = b2[i];
        const __m512i bv1 = _mm512_set1_epi64(static_cast<long long>(bi1));
        const __m512i bv2 = _mm512_set1_epi64(static_cast<long long>(bi2));
        // The previous step's products of y join and everything moves down
        // one limb: the accumulator's lane 0 went into the scalar already.
        joinAndMoveDown<V>(accA1, accM1, accA2, accM2);
        for (uint32_t v = 0; v < V; ++v) {
            accA1[v] = _mm512_madd52lo_epu64(accA1[v], aLow1[v], bv1);
            accA2[v] = _mm512_madd52lo_epu64(accA2[v], aLow2[v], bv2);
        }
        // Lane 1 is complete now: no high half and no product of this
        // step's y lands on it. It is the next step's lowest limb.
        const u64 next1 = laneOne(accA1[0]);
        const u64 next2 = laneOne(accA2[0]);
        for (uint32_t v = 0; v < V; ++v) {
            accA1[v] = _mm512_madd52hi_epu64(accA1[v], aHigh1[v], bv1);
            accA2[v] = _mm512_madd52hi_epu64(accA2[v], aHigh2[v], bv2);
        }
        u128 t1 = u128(low1) + u128(a01) * bi1;
        u128 t2 = u128(low2) + u128(a02) * bi2;
        const u64 y1 = (u64(t1) * s1.k0) & MASK;
        const u64 y2 = (u64(t2) * s2.k0) & MASK;
        t1 += u128(m01) * y1;
        t2 += u128(m02) * y2;
        low1 = u64(t1 >> 52) + ((m11 * y1) & MASK) + next1;
        low2 = u64(t2 >> 52) + ((m12 * y2) & MASK) + next2;
        const __m512i yv1 = _mm512_set1_epi64(static_cast<long long>(y1));
        const __m512i yv2 = _mm512_set1_epi64(static_cast<long long>(y2));
        for (uint32_t v = 0; v < V; ++v) {
            accM1[v] = _mm512_madd52lo_epu64(zero, mLow1[v], yv1);
            accM2[v] = _mm512_madd52lo_epu64(zero, mLow2[v], yv2);
        }
        for (uint32_t v = 0; v < V; ++v) {
            accM1[v] = _mm512_madd52hi_epu64(accM1[v], mHigh1[v], yv1);
            accM2[v] = _mm512_madd52hi_epu64(accM2[v], mHigh2[v], yv2);
        }
    }
    // The last step's products of y join, and the last move down; lane 0
    // takes the scalar; then back to limbs of 52 bits.
    joinAndMoveDown<V>(accA1, accM1, accA2, accM2);
    accA1[0] = _mm512_mask_set1_epi64(accA1[0], 1, static_cast<long long>(low1));
    accA2[0] = _mm512_mask_set1_epi64(accA2[0], 1, static_cast<long long>(low2));
    normalise<V>(accA1);
    normalise<V>(accA2);
    for (uint32_t v = 0; v < V; ++v) {
        _mm512_storeu_si512(out1 + LANES * v, accA1[v]);
        _mm512_storeu_si512(out2 + LANES * v, accA2[v]);
    }
}

// Copies table entry `index` (of TABLE entries of V vectors) into out,
// reading every entry: the memory touched is the same for every index.
template <uint32_t V>
ORRIN_IFMA void gather(u64* out, const u64* table, uint32_t index)
{
    __m512i picked[V];
    for (uint32_t v = 0; v < V; ++v)
        picked[v] = _mm512_setzero_si512();
    const __m512i wanted = _mm512_set1_epi64(index);
    for (uint32_t k = 0; k < TABLE; ++k) {
        const __mmask8 hit = _mm512_cmpeq_epi64_mask(_mm512_set1_epi64(k), wanted);
        for (uint32_t v = 0; v < V; ++v)
            picked[v] = _mm512_mask_loadu_epi64(picked[v], hit, table + (size_t(k) * V + v) * LANES);
    }
    for (uint32_t v = 0; v < V; ++v)
        _mm512_storeu_si512(out + LANES * v, picked[v]);
}

// The 52 bits of x from bit `pos` on.
u64 limbAt(const BigIntCore& x, uint32_t pos)
{
    const uint32_t word = pos / 32;
    const uint32_t shift = pos % 32;
    u64 value = u64(x.getMagnitudeWord(word)) | u64(x.getMagnitudeWord(word + 1)) << 32;
    if (shift != 0)
        value = (value >> shift) | u64(x.getMagnitudeWord(word + 2)) << (64 - shift);
    return value & MASK;
}

void toLimbs(u64* out, const BigIntCore& x, uint32_t count)
{
    for (uint32_t j = 0; j < count; ++j)
        out[j] = limbAt(x, 52 * j);
}

// The value of n limbs, through a wiped byte buffer.
BigIntCore fromLimbs(const u64* limbs, uint32_t n, bool secure)
{
    const uint32_t bytes = (52 * n + 7) / 8;
    MontgomeryWords buffer((bytes + 7) / 8);
    uint8_t* be = reinterpret_cast<uint8_t*>(buffer.get());
    u128 pending = 0;
    uint32_t bits = 0;
    uint32_t written = 0;
    for (uint32_t j = 0; j < n; ++j) {
        pending |= u128(limbs[j]) << bits;
        bits += 52;
        while (bits >= 8) {
            be[bytes - 1 - written++] = uint8_t(pending);
            pending >>= 8;
            bits -= 8;
        }
    }
    if (bits != 0)
        be[bytes - 1 - written] = uint8_t(pending);
    BigIntCore value;
    value.setSecure(secure);
    value.setUnsignedBeBytes(be, bytes);
    return value;
}

// The values of two sides' results, each below 2m, reduced below m into r1
// and r2; written only now, so that a result may be one of the operands.
void deliverPair(BigIntCore& r1, const u64* limbs1, const BigIntCore& m1, BigIntCore& r2, const u64* limbs2,
                 const BigIntCore& m2, uint32_t n, bool secure)
{
    BigIntCore out1 = fromLimbs(limbs1, n, secure);
    BigIntCore out2 = fromLimbs(limbs2, n, secure);
    if (out1.compare(m1) >= 0)
        out1.subtract(m1);
    if (out2.compare(m2) >= 0)
        out2.subtract(m2);
    r1.swap(out1);
    r2.swap(out2);
    r1.setSecure(secure);
    r2.setSecure(secure);
}

// -m^-1 mod 2^52 by Newton iteration on 64 bits.
u64 negativeInverse(u64 m0)
{
    u64 x = (2 - m0 * m0) * m0;
    for (int i = 0; i < 5; ++i)
        x *= 2 - m0 * x;
    return (u64(0) - x) & MASK;
}

// R^2 mod m for R = 2^(52 * n): through it a product takes a value into
// Montgomery form, or a Montgomery product's result out of R's factor.
BigIntCore squaredRadix(const BigIntCore& m, uint32_t n)
{
    BigIntCore power(1);
    power.shiftLeft(u64(104) * n);
    return power.mod(m);
}

// The same in limbs: one division for every value of a side.
void squaredRadix(u64* out, const BigIntCore& m, uint32_t n)
{
    toLimbs(out, squaredRadix(m, n), n);
}

// The window of e ending below bit `top` (bits top - width .. top - 1).
uint32_t windowAt(const BigIntCore& e, uint32_t top, uint32_t width)
{
    const uint32_t low = top - width;
    const u64 words = u64(e.getMagnitudeWord(low / 32)) | u64(e.getMagnitudeWord(low / 32 + 1)) << 32;
    return uint32_t(words >> (low % 32)) & ((1u << width) - 1);
}

// Public exponents up to this length are taken a bit at a time, without the
// table: checking a result with a public exponent costs a few dozen
// products instead of the table's thirty and the windows.
constexpr uint32_t SHORT_PUBLIC_BITS = 64;

template <uint32_t V>
void powerPair(BigIntCore& r1, const BigIntCore& x1, const BigIntCore& e1, const BigIntCore& m1, BigIntCore& r2,
               const BigIntCore& x2, const BigIntCore& e2, const BigIntCore& m2, uint32_t n, bool secure)
{
    const size_t size = size_t(V) * LANES;
    // Per side: modulus, table, accumulator, scratch, the base.
    MontgomeryWords modulus1(size), modulus2(size);
    MontgomeryWords table1(size * TABLE), table2(size * TABLE);
    MontgomeryWords acc1(size), acc2(size), pick1(size), pick2(size);
    toLimbs(modulus1.get(), m1, n);
    toLimbs(modulus2.get(), m2, n);
    const Side s1{modulus1.get(), negativeInverse(modulus1.get()[0])};
    const Side s2{modulus2.get(), negativeInverse(modulus2.get()[0])};

    // table[k] = x^k in Montgomery form: table[0] = R^2 * 1 / R = R mod m,
    // table[1] = R^2 * x / R (acc and pick serve as scratch here).
    squaredRadix(acc1.get(), m1, n);
    squaredRadix(acc2.get(), m2, n);
    pick1.get()[0] = 1;
    pick2.get()[0] = 1;
    multiplyPair<V>(table1.get(), acc1.get(), pick1.get(), s1, table2.get(), acc2.get(), pick2.get(), s2, n);
    toLimbs(pick1.get(), x1, n);
    toLimbs(pick2.get(), x2, n);
    multiplyPair<V>(table1 + size, acc1.get(), pick1.get(), s1, table2 + size, acc2.get(), pick2.get(), s2, n);
    const uint32_t bits = uint32_t(std::max(e1.bitLength(), e2.bitLength()));
    if (!e1.isSecure() && !e2.isSecure() && bits <= SHORT_PUBLIC_BITS) {
        // Left to right, a bit at a time: the order of the products follows
        // the exponents' bits, which are public. Where only one side's bit
        // is set, the other multiplies by one (R mod m), so that both stay
        // in step.
        std::memcpy(acc1.get(), table1.get(), size * sizeof(u64));
        std::memcpy(acc2.get(), table2.get(), size * sizeof(u64));
        for (uint32_t b = bits; b-- > 0;) {
            multiplyPair<V>(acc1.get(), acc1.get(), acc1.get(), s1, acc2.get(), acc2.get(), acc2.get(), s2, n);
            const bool set1 = e1.testBit(b);
            const bool set2 = e2.testBit(b);
            if (set1 || set2)
                multiplyPair<V>(acc1.get(), acc1.get(), table1 + (set1 ? size : 0), s1, acc2.get(), acc2.get(),
                                table2 + (set2 ? size : 0), s2, n);
        }
    } else {
        for (uint32_t k = 2; k < TABLE; ++k)
            multiplyPair<V>(table1 + size * k, table1 + size * (k - 1), table1 + size, s1, table2 + size * k,
                            table2 + size * (k - 1), table2 + size, s2, n);
        // Fixed windows, each entry picked by gather: the products and the
        // memory touched do not depend on the exponents' bits.
        uint32_t top = bits;
        uint32_t width = bits % WINDOW == 0 ? WINDOW : bits % WINDOW;
        gather<V>(acc1.get(), table1.get(), windowAt(e1, top, width));
        gather<V>(acc2.get(), table2.get(), windowAt(e2, top, width));
        top -= width;
        while (top > 0) {
            for (uint32_t s = 0; s < WINDOW; ++s)
                multiplyPair<V>(acc1.get(), acc1.get(), acc1.get(), s1, acc2.get(), acc2.get(), acc2.get(), s2, n);
            gather<V>(pick1.get(), table1.get(), windowAt(e1, top, WINDOW));
            gather<V>(pick2.get(), table2.get(), windowAt(e2, top, WINDOW));
            multiplyPair<V>(acc1.get(), acc1.get(), pick1.get(), s1, acc2.get(), acc2.get(), pick2.get(), s2, n);
            top -= WINDOW;
        }
    }
    // Out of Montgomery form: a product with 1 gives a value from 0 to m.
    std::memset(pick1.get(), 0, size * sizeof(u64));
    std::memset(pick2.get(), 0, size * sizeof(u64));
    pick1.get()[0] = 1;
    pick2.get()[0] = 1;
    multiplyPair<V>(acc1.get(), acc1.get(), pick1.get(), s1, acc2.get(), acc2.get(), pick2.get(), s2, n);
    deliverPair(r1, acc1.get(), m1, r2, acc2.get(), m2, n, secure);
}

// r1 = a1 * b1 mod m and r2 = a2 * b2 mod m for a, b below m, with
// R^2 mod m given: a * b / R, then that times R^2 / R.
template <uint32_t V>
void reducedProductPair(BigIntCore& r1, const BigIntCore& a1, const BigIntCore& b1, BigIntCore& r2,
                        const BigIntCore& a2, const BigIntCore& b2, const BigIntCore& m, const BigIntCore& radixSquared,
                        uint32_t n)
{
    const size_t size = size_t(V) * LANES;
    MontgomeryWords words(6 * size);
    u64* modulus = words.get();
    u64* square = words + size;
    u64* x1 = words + 2 * size;
    u64* y1 = words + 3 * size;
    u64* x2 = words + 4 * size;
    u64* y2 = words + 5 * size;
    toLimbs(modulus, m, n);
    toLimbs(square, radixSquared, n);
    toLimbs(x1, a1, n);
    toLimbs(y1, b1, n);
    toLimbs(x2, a2, n);
    toLimbs(y2, b2, n);
    const Side side{modulus, negativeInverse(modulus[0])};
    multiplyPair<V>(x1, x1, y1, side, x2, x2, y2, side, n);
    multiplyPair<V>(x1, x1, square, side, x2, x2, square, side, n);
    deliverPair(r1, x1, m, r2, x2, m, n, true);
}

// Limbs needed for m with 4m < R.
uint32_t limbsFor(const BigIntCore& m)
{
    return uint32_t((m.bitLength() + 2 + 51) / 52);
}

bool fits(const BigIntCore& m)
{
    return !m.isNegative() && m.isOdd() && m.compare(3) >= 0 && m.bitLength() <= MontgomeryIfma::MAX_BITS;
}

// The base reduced below m, secure.
BigIntCore reducedBase(const BigIntCore& x, const BigIntCore& m)
{
    BigIntCore base = x.compareMagnitude(m) >= 0 ? x.mod(m) : x;
    base.setSecure(true);
    return base;
}

} // namespace

bool MontgomeryIfma::available() noexcept
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma");
    return has;
}

bool MontgomeryIfma::modExpPair(BigIntCore& r1, const BigIntCore& x1, const BigIntCore& e1, const BigIntCore& m1,
                                BigIntCore& r2, const BigIntCore& x2, const BigIntCore& e2, const BigIntCore& m2,
                                bool secure)
{
    if (!available() || !fits(m1) || !fits(m2) || x1.isNegative() || x2.isNegative() || e1.isNegative() ||
        e2.isNegative())
        return false;
    const uint32_t n = limbsFor(m1);
    if (limbsFor(m2) != n)
        return false;
    const BigIntCore base1 = reducedBase(x1, m1);
    const BigIntCore base2 = reducedBase(x2, m2);
    using Power = void (*)(BigIntCore&, const BigIntCore&, const BigIntCore&, const BigIntCore&, BigIntCore&,
                           const BigIntCore&, const BigIntCore&, const BigIntCore&, uint32_t, bool);
    static const Power POWERS[MAX_VECTORS] = {powerPair<1>, powerPair<2>, powerPair<3>,
                                              powerPair<4>, powerPair<5>, powerPair<6>};
    POWERS[(n + LANES) / LANES - 1](r1, base1, e1, m1, r2, base2, e2, m2, n, secure);
    return true;
}

bool MontgomeryIfma::radixSquared(BigIntCore& out, const BigIntCore& m)
{
    if (!available() || !fits(m))
        return false;
    out = squaredRadix(m, limbsFor(m));
    return true;
}

void MontgomeryIfma::productPair(BigIntCore& r1, const BigIntCore& a1, const BigIntCore& b1, BigIntCore& r2,
                                 const BigIntCore& a2, const BigIntCore& b2, const BigIntCore& m,
                                 const BigIntCore& radixSquared)
{
    using Product = void (*)(BigIntCore&, const BigIntCore&, const BigIntCore&, BigIntCore&, const BigIntCore&,
                             const BigIntCore&, const BigIntCore&, const BigIntCore&, uint32_t);
    static const Product PRODUCTS[MAX_VECTORS] = {reducedProductPair<1>, reducedProductPair<2>, reducedProductPair<3>,
                                                  reducedProductPair<4>, reducedProductPair<5>, reducedProductPair<6>};
    const uint32_t n = limbsFor(m);
    PRODUCTS[(n + LANES) / LANES - 1](r1, a1, b1, r2, a2, b2, m, radixSquared, n);
}

} // namespace orrin

#else

namespace orrin {

bool MontgomeryIfma::available() noexcept
{
    return false;
}

bool MontgomeryIfma::modExpPair(BigIntCore&, const BigIntCore&, const BigIntCore&, const BigIntCore&, BigIntCore&,
                                const BigIntCore&, const BigIntCore&, const BigIntCore&, bool)
{
    return false;
}

bool MontgomeryIfma::radixSquared(BigIntCore&, const BigIntCore&)
{
    return false;
}

void MontgomeryIfma::productPair(BigIntCore&, const BigIntCore&, const BigIntCore&, BigIntCore&, const BigIntCore&,
                                 const BigIntCore&, const BigIntCore&, const BigIntCore&)
{
}

} // namespace orrin

#endif
