/*
 * Montgomery arithmetic modulo a fixed odd m held in 64-bit limbs, with R = 2^(64 * limbs).
 * toMontgomery brings a value in as x * R mod m. multiply and square build a 2n-limb product in
 * the `product` buffer and reduce it by R, and fromMontgomery reduces x alone to turn it back into
 * x / R mod m. add, subtract and halve work on limb values below m. Every product goes through the
 * context's one `product` buffer, so calls on one context must not overlap.
 */
#include "orrin_montgomery_context.h"

#include "orrin_exception.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace orrin {

namespace {

using u64 = uint64_t;
using u128 = unsigned __int128;

int compareLimbs(const u64* a, const u64* b, uint32_t n)
{
    for (uint32_t i = n; i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// a -= b over n limbs; returns the borrow.
u64 subtractLimbs(u64* out, const u64* a, const u64* b, uint32_t n)
{
    u64 borrow = 0;
    for (uint32_t i = 0; i < n; ++i) {
        u128 d = u128(a[i]) - b[i] - borrow;
        out[i] = u64(d);
        borrow = u64(d >> 64) & 1;
    }
    return borrow;
}

u64 addLimbs(u64* out, const u64* a, const u64* b, uint32_t n)
{
    u64 carry = 0;
    for (uint32_t i = 0; i < n; ++i) {
        u128 s = u128(a[i]) + b[i] + carry;
        out[i] = u64(s);
        carry = u64(s >> 64);
    }
    return carry;
}

// r[0..n) += a[0..n) * b; returns the carry out of r[n - 1]. The hot loop of
// every product and reduction.
inline u64 multiplyAddRow(u64* __restrict r, const u64* __restrict a, u64 b, uint32_t n)
{
    u64 carry = 0;
#pragma GCC unroll 4
    for (uint32_t j = 0; j < n; ++j) {
        u128 p = u128(a[j]) * b + r[j] + carry;
        r[j] = u64(p);
        carry = u64(p >> 64);
    }
    return carry;
}

} // namespace

MontgomeryContext::MontgomeryContext(const BigIntCore& m)
    : modulusValue(m), limbs((m.getLength() + 1) / 2), inverse(0), modulus(nullptr), product(nullptr)
{
    modulus = static_cast<u64*>(std::calloc(limbs, sizeof(u64)));
    product = static_cast<u64*>(std::calloc(size_t(2) * limbs + 1, sizeof(u64)));
    if (modulus == nullptr || product == nullptr) {
        std::free(modulus);
        std::free(product);
        throw noresource_exception("", ErrorCode::OUT_OF_MEMORY);
    }
    for (uint32_t i = 0; i < limbs; ++i)
        modulus[i] = u64(m.getMagnitudeWord(2 * i)) | u64(m.getMagnitudeWord(2 * i + 1)) << 32;
    // -m^-1 mod 2^64 by Newton iteration: each step doubles the correct bits.
    u64 m0 = modulus[0];
    // One Newton step from m0 is good to 6 bits, since m0 * m0 = 1 mod 8 for odd m0; five more
    // steps give 192 >= 64 bits. This holds only for odd m0.
    u64 x = (2 - m0 * m0) * m0;
    for (int i = 0; i < 5; ++i)
        x *= 2 - m0 * x;
    inverse = u64(0) - x;
}

MontgomeryContext::~MontgomeryContext()
{
    // The modulus may itself be secret (a prime factor of a private key).
    explicit_bzero(product, (size_t(2) * limbs + 1) * sizeof(u64));
    explicit_bzero(modulus, limbs * sizeof(u64));
    std::free(product);
    std::free(modulus);
}

void MontgomeryContext::toMontgomery(u64* out, const BigIntCore& x) const
{
    BigIntCore shifted(x);
    shifted.setSecure(true);
    shifted.shiftLeft(u64(64) * limbs);
    BigIntCore r = shifted.mod(modulusValue);
    for (uint32_t i = 0; i < limbs; ++i)
        out[i] = u64(r.getMagnitudeWord(2 * i)) | u64(r.getMagnitudeWord(2 * i + 1)) << 32;
}

void MontgomeryContext::fromMontgomery(BigIntCore& out, const u64* x, bool secure) const
{
    std::memset(product, 0, (size_t(2) * limbs + 1) * sizeof(u64));
    // With zeros above x, reduce yields x / R mod m.
    std::memcpy(product, x, limbs * sizeof(u64));
    MontgomeryWords plain(limbs);
    reduce(plain.get());
    // Big-endian bytes of the limbs, in a wiped buffer of the same size.
    MontgomeryWords bytes(limbs);
    uint8_t* be = reinterpret_cast<uint8_t*>(bytes.get());
    // Limb i fills the bytes from 8 * (limbs - 1 - i) on, with its lowest byte last: for two
    // limbs, byte 0 of limb 0 lands at be[15].
    for (uint32_t i = 0; i < limbs; ++i)
        for (uint32_t k = 0; k < 8; ++k)
            be[8 * (limbs - 1 - i) + 7 - k] = uint8_t(plain.get()[i] >> (8 * k));
    BigIntCore result;
    result.setSecure(secure);
    result.setUnsignedBeBytes(be, 8 * limbs);
    out.swap(result);
}

// Montgomery reduction of the 2n-limb product into out: n passes, each adding
// the multiple of m that clears the lowest remaining limb.
void MontgomeryContext::reduce(u64* out) const
{
    const uint32_t n = limbs;
    u64* t = product;
    u64 top = 0;
    const u64* m = modulus;
    const u64 minv = inverse;
    for (uint32_t i = 0; i < n; ++i) {
        // y = t[i] * inverse makes t[i] + y * m[0] zero mod 2^64. The row's carry and the previous
        // `top` go into t[i + n], and the overflow from that sum becomes the new `top`.
        u64 carry = multiplyAddRow(t + i, m, t[i] * minv, n);
        u128 s = u128(t[i + n]) + carry + top;
        t[i + n] = u64(s);
        top = u64(s >> 64);
    }
    std::memcpy(out, t + n, n * sizeof(u64));
    // Each pass subtracts m and takes the borrow out of top, until top:out is below m.
    while (top != 0 || compareLimbs(out, modulus, n) >= 0)
        top -= subtractLimbs(out, out, modulus, n);
}

void MontgomeryContext::multiply(u64* out, const u64* a, const u64* b) const
{
    const uint32_t n = limbs;
    u64* t = product;
    std::memset(t, 0, size_t(2) * n * sizeof(u64));
    // Row i adds a[i] * b at limb i; its carry lands in t[i + n], which no earlier row has
    // reached.
    for (uint32_t i = 0; i < n; ++i)
        t[i + n] = multiplyAddRow(t + i, b, a[i], n);
    reduce(out);
}

void MontgomeryContext::square(u64* out, const u64* a) const
{
    const uint32_t n = limbs;
    u64* t = product;
    std::memset(t, 0, size_t(2) * n * sizeof(u64));
    // Only the cross products a[i] * a[j] with j > i are formed here, each at limb i + j.
    for (uint32_t i = 0; i + 1 < n; ++i)
        t[i + n] = multiplyAddRow(t + 2 * i + 1, a + i + 1, a[i], n - i - 1);
    // The cross products are doubled by a one-bit shift across all 2n limbs, then the squares
    // a[i]^2 are added at limbs 2i and 2i + 1. For n = 2: a0 * a1 goes to t[1] and is doubled,
    // then a0^2 is added at t[0..1] and a1^2 at t[2..3].
    u64 shiftIn = 0;
    for (uint32_t k = 0; k < 2 * n; ++k) {
        u64 w = t[k];
        t[k] = (w << 1) | shiftIn;
        shiftIn = w >> 63;
    }
    u64 carry = 0;
    for (uint32_t i = 0; i < n; ++i) {
        u128 sq = u128(a[i]) * a[i];
        u128 s = u128(t[2 * i]) + u64(sq) + carry;
        t[2 * i] = u64(s);
        s = u128(t[2 * i + 1]) + u64(sq >> 64) + u64(s >> 64);
        t[2 * i + 1] = u64(s);
        carry = u64(s >> 64);
    }
    reduce(out);
}

void MontgomeryContext::add(u64* out, const u64* a, const u64* b) const
{
    u64 carry = addLimbs(out, a, b, limbs);
    // For a and b below m the sum is below 2m, so one subtraction suffices; when the sum carried
    // out of the limbs, that subtraction's borrow cancels the carry.
    if (carry != 0 || compareLimbs(out, modulus, limbs) >= 0)
        subtractLimbs(out, out, modulus, limbs);
}

void MontgomeryContext::subtract(u64* out, const u64* a, const u64* b) const
{
    // A borrow means a < b, and adding m wraps the difference back into 0 .. m - 1.
    if (subtractLimbs(out, a, b, limbs) != 0)
        addLimbs(out, out, modulus, limbs);
}

void MontgomeryContext::halve(u64* out, const u64* a) const
{
    u64 carry = 0;
    // An odd a becomes a + m, which is even because m is odd, and the shift brings its carry in as
    // the top bit. With m = 7 and a = 3 this gives 10 / 2 = 5, and 2 * 5 = 3 mod 7.
    if (a[0] & 1)
        carry = addLimbs(out, a, modulus, limbs);
    else if (out != a)
        std::memcpy(out, a, limbs * sizeof(u64));
    for (uint32_t i = 0; i < limbs; ++i) {
        u64 next = i + 1 < limbs ? out[i + 1] : carry;
        out[i] = (out[i] >> 1) | (next << 63);
    }
}

bool MontgomeryContext::isZero(const u64* a) const noexcept
{
    for (uint32_t i = 0; i < limbs; ++i)
        if (a[i] != 0)
            return false;
    return true;
}

} // namespace orrin
