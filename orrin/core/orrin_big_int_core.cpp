/*
 * Arbitrary-precision signed integers held as a sign and a magnitude: length 32-bit words, most
 * significant first, at words[offset .. offset + length) inside either an inline array or a
 * reference-counted BigIntBlock that copies share until ensureCapacity gives a writer its own.
 * Growing operations call ensureCapacity, often alignRight so the magnitude ends at capacity, run
 * word-array helpers from the least significant end, and finish with normalize, which strips
 * leading zero words and keeps zero unsigned. Division repacks into 64-bit digits for Knuth's
 * algorithm; modExp uses Montgomery sliding windows for odd moduli and the Chinese remainder
 * theorem for even ones, and modInverse joins a binary inverse modulo odd parts with Newton
 * inverses modulo 2^k. The secure flag spreads to results and marks storage and scratch to be
 * wiped before release.
 */
#include "orrin_big_int_core.h"

#include "orrin_big_int_block.h"
#include "orrin_exception.h"
#include "orrin_montgomery_context.h"
#include "orrin_montgomery_ifma.h"
#include "orrin_system.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace orrin {

namespace {

using u32 = uint32_t;
using u64 = uint64_t;

// Zero-filled word array for intermediate results; wiped before it is freed
// because the words may be key material.
template <typename W>
class ScratchOf {
public:
    // calloc gives zeroed words, which multiplyWide's product accumulator and binaryInverse's A
    // and C digits rely on; a count of zero allocates nothing and leaves data null.
    explicit ScratchOf(size_t count) : size(count), data(nullptr)
    {
        if (count > 0) {
            data = static_cast<W*>(std::calloc(count, sizeof(W)));
            if (data == nullptr)
                throw noresource_exception("", ErrorCode::OUT_OF_MEMORY);
        }
    }
    // All size entries are wiped, not only those written, before the memory is freed.
    ~ScratchOf()
    {
        if (data != nullptr) {
            explicit_bzero(data, size * sizeof(W));
            std::free(data);
        }
    }
    // Not copyable, so one buffer is never wiped and freed twice.
    ScratchOf(const ScratchOf&) = delete;
    ScratchOf& operator=(const ScratchOf&) = delete;
    W* get() { return data; }
    W& operator[](size_t i) { return data[i]; }

private:
    size_t size;
    W* data;
};

using Scratch = ScratchOf<u32>;

// Count of significant bits: 0x80 gives 8, 0 gives 0.
u32 bitsOfWord(u32 w) { return w == 0 ? 0 : 32 - __builtin_clz(w); }

// Orders by word count first, so both arrays must be free of leading zero words or have equal
// counts, as in randRange; equal counts are then compared word by word from the most significant.
int compareArrays(const u32* a, u32 la, const u32* b, u32 lb)
{
    if (la != lb)
        return la < lb ? -1 : 1;
    for (u32 i = 0; i < la; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// r = x + y written so that it ends just before rEnd, max(lx, ly) + 1 words.
// x may end at rEnd itself (in-place addition).
void addEnd(u32* rEnd, const u32* x, u32 lx, const u32* y, u32 ly)
{
    // Works from the least significant words (index lx - i, ly - i) up, so when x ends at rEnd
    // each word is read before its slot is overwritten; the top carry word is written even when
    // zero and left for normalize to strip.
    u32 n = std::max(lx, ly);
    u64 carry = 0;
    for (u32 i = 1; i <= n; ++i) {
        u64 s = (i <= lx ? x[lx - i] : 0) + u64(i <= ly ? y[ly - i] : 0) + carry;
        rEnd[-ptrdiff_t(i)] = u32(s);
        carry = s >> 32;
    }
    rEnd[-ptrdiff_t(n) - 1] = u32(carry);
}

// r = x - y for x >= y, lx words ending just before rEnd; x or y may end at
// rEnd itself.
void subtractEnd(u32* rEnd, const u32* x, u32 lx, const u32* y, u32 ly)
{
    u64 borrow = 0;
    for (u32 i = 1; i <= lx; ++i) {
        // A borrow shows as bit 32 of the wrapped 64-bit difference: 0 - 1 gives
        // 0xFFFFFFFFFFFFFFFF, so the next word is reduced by one.
        u64 d = u64(x[lx - i]) - (i <= ly ? y[ly - i] : 0) - borrow;
        rEnd[-ptrdiff_t(i)] = u32(d);
        borrow = (d >> 32) & 1;
    }
}

// r (la + lb words, most significant first) = a * b.
void multiplyArrays(u32* r, const u32* a, u32 la, const u32* b, u32 lb)
{
    // Schoolbook rows from the least significant word of a: row i adds a[i] * b into r[i + 1 .. i
    // + lb] and puts its last carry in r[i], which no earlier row has touched, so the memset's
    // zeros are all it needs.
    std::memset(r, 0, size_t(la + lb) * sizeof(u32));
    for (u32 i = la; i-- > 0;) {
        u64 ai = a[i];
        u64 carry = 0;
        for (u32 j = lb; j-- > 0;) {
            // Cannot overflow: (2^32 - 1)^2 plus two 32-bit addends is at most 2^64 - 1.
            u64 t = ai * b[j] + r[i + j + 1] + carry;
            r[i + j + 1] = u32(t);
            carry = t >> 32;
        }
        r[i] = u32(carry);
    }
}

// Operands from this many words are multiplied on 64-bit digits (a quarter
// of the products of 32-bit ones); below, packing them costs more than it
// saves.
constexpr u32 WIDE_MULTIPLY_WORDS = 8;

// The same as multiplyArrays through little-endian 64-bit copies.
void multiplyWide(u32* r, const u32* a, u32 la, const u32* b, u32 lb)
{
    using u128 = unsigned __int128;
    // Words are packed two per digit, rounded up: 9 words give 5 digits, the top one with a zero
    // high half.
    const u32 na = (la + 1) / 2;
    const u32 nb = (lb + 1) / 2;
    ScratchOf<u64> x(na);
    ScratchOf<u64> y(nb);
    ScratchOf<u64> z(size_t(na) + nb);
    // Word k from the low end of a big-endian array of n words.
    const auto word = [](const u32* v, u32 n, u32 k) { return k < n ? u64(v[n - 1 - k]) : 0; };
    for (u32 i = 0; i < na; ++i)
        x[i] = word(a, la, 2 * i) | word(a, la, 2 * i + 1) << 32;
    for (u32 i = 0; i < nb; ++i)
        y[i] = word(b, lb, 2 * i) | word(b, lb, 2 * i + 1) << 32;
    u64* out = z.get();
    for (u32 i = 0; i < na; ++i) {
        const u64 xi = x[i];
        u64 carry = 0;
        for (u32 j = 0; j < nb; ++j) {
            // As in multiplyArrays, (2^64 - 1)^2 plus two 64-bit addends fits the 128-bit t.
            const u128 t = u128(xi) * y[j] + out[i + j] + carry;
            out[i + j] = u64(t);
            carry = u64(t >> 64);
        }
        out[i + nb] = carry;
    }
    // The product fits la + lb words: the digits' extra top half is zero.
    for (u32 k = 0; k < la + lb; ++k)
        r[la + lb - 1 - k] = u32(out[k / 2] >> (32 * (k % 2)));
}

// r (2n words) = a^2: every cross product once, doubled, plus the squares.
void squareArray(u32* r, const u32* a, u32 n)
{
    // Three passes: cross products a[i] * a[j] for j > i only, each row's carry landing in r[2i +
    // 1]; a one-bit left shift of all 2n words to double them; then each square a[i]^2 added into
    // r[2i .. 2i + 1] with a carry running up from the least significant pair. For n = 1 the first
    // two passes leave zeros and the result is just a[0]^2.
    std::memset(r, 0, size_t(2) * n * sizeof(u32));
    for (u32 i = n; i-- > 0;) {
        u64 ai = a[i];
        u64 carry = 0;
        for (u32 j = n; j-- > i + 1;) {
            u64 t = ai * a[j] + r[i + j + 1] + carry;
            r[i + j + 1] = u32(t);
            carry = t >> 32;
        }
        r[2 * i + 1] = u32(carry);
    }
    u32 shiftIn = 0;
    // From the least significant word up, bit 31 of each word moves into bit 0 of the next more
    // significant one; the doubled cross sum is below the full square, so nothing is lost off the
    // top.
    for (u32 k = 2 * n; k-- > 0;) {
        u32 w = r[k];
        r[k] = (w << 1) | shiftIn;
        shiftIn = w >> 31;
    }
    u64 carry = 0;
    for (u32 i = n; i-- > 0;) {
        u64 sq = u64(a[i]) * a[i];
        u64 t = u64(r[2 * i + 1]) + u32(sq) + carry;
        r[2 * i + 1] = u32(t);
        carry = t >> 32;
        t = u64(r[2 * i]) + (sq >> 32) + carry;
        r[2 * i] = u32(t);
        carry = t >> 32;
    }
}

// Arrays of 64-bit digits, least significant first.
bool limbsZero(const u64* a, u32 n)
{
    // ORs every digit rather than stopping at the first non-zero one.
    u64 any = 0;
    for (u32 i = 0; i < n; ++i)
        any |= a[i];
    return any == 0;
}

bool limbsAtLeast(const u64* a, const u64* b, u32 n)
{
    // From the most significant digit down; equal arrays count as at least.
    for (u32 i = n; i-- > 0;)
        if (a[i] != b[i])
            return a[i] > b[i];
    return true;
}

// a -= b; the borrow out.
u64 limbsSubtract(u64* a, const u64* b, u32 n)
{
    u64 borrow = 0;
    for (u32 i = 0; i < n; ++i) {
        // As in subtractEnd, a borrow is the low bit of the wrapped difference's upper half, here
        // bit 64.
        const unsigned __int128 d = static_cast<unsigned __int128>(a[i]) - b[i] - borrow;
        a[i] = u64(d);
        borrow = u64(d >> 64) & 1;
    }
    return borrow;
}

// a += b; the carry out.
u64 limbsAdd(u64* a, const u64* b, u32 n)
{
    u64 carry = 0;
    for (u32 i = 0; i < n; ++i) {
        const unsigned __int128 t = static_cast<unsigned __int128>(a[i]) + b[i] + carry;
        a[i] = u64(t);
        carry = u64(t >> 64);
    }
    return carry;
}

// a = (top:a) / 2.
void limbsHalve(u64* a, u32 n, u64 top)
{
    // top is the bit shifted into bit 63 of the highest digit, the carry out of the addition in
    // halveModulo.
    for (u32 i = 0; i + 1 < n; ++i)
        a[i] = (a[i] >> 1) | (a[i + 1] << 63);
    a[n - 1] = (a[n - 1] >> 1) | (top << 63);
}

// x / 2 mod p for x in [0, p), p odd.
void halveModulo(u64* x, const u64* p, u32 n)
{
    // For odd x, x + p is even since p is odd, and (x + p) / 2 < p, so the result stays in [0, p):
    // with p = 7 and x = 3, (3 + 7) / 2 = 5, and 2 * 5 = 10 is 3 mod 7. The sum may need a bit
    // past n digits, which limbsAdd's carry supplies.
    const u64 top = (x[0] & 1) != 0 ? limbsAdd(x, p, n) : 0;
    limbsHalve(x, n, top);
}

// x = x - y mod p for x, y in [0, p).
void subtractModulo(u64* x, const u64* y, const u64* p, u32 n)
{
    // A borrow means x < y and the value wrapped by 2^(64n); adding p brings it back into [0, p),
    // and that addition's carry out cancels the wrap, so it is dropped.
    if (limbsSubtract(x, y, n) != 0)
        limbsAdd(x, p, n);
}

// The n lowest 64-bit digits of x's magnitude.
void packDigits(u64* out, const BigIntCore& x, u32 n)
{
    // Digit i takes magnitude word 2i as its low half and word 2i + 1 as its high half, counting
    // words from the least significant.
    for (u32 i = 0; i < n; ++i)
        out[i] = u64(x.getMagnitudeWord(2 * i)) | u64(x.getMagnitudeWord(2 * i + 1)) << 32;
}

// (high:low) / d for high < d, so that the quotient fits 64 bits: one
// instruction on x86-64 instead of the general 128-bit division's call.
inline void divide128(u64 high, u64 low, u64 d, u64& quotient, u64& remainder)
{
#if defined(__x86_64__)
    // divq divides rdx:rax by the operand, leaving the quotient in rax and the remainder in rdx;
    // with high >= d the quotient would not fit and the instruction faults, so callers keep high <
    // d.
    __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(d) : "cc");
#else
    const unsigned __int128 num = (static_cast<unsigned __int128>(high) << 64) | low;
    quotient = u64(num / d);
    remainder = u64(num % d);
#endif
}

// Knuth's long division (algorithm D) on 64-bit digits, least significant
// first: q (m - n + 1 digits) and r (n digits) from u (m digits) and v (n
// digits, n >= 2, top digit non-zero, m >= n).
void knuthDivide(u64* q, u64* r, const u64* u, u32 m, const u64* v, u32 n)
{
    using u128 = unsigned __int128;
    // s is the shift that sets the divisor's top bit; shifting dividend and divisor alike keeps
    // the quotient and scales the remainder by 2^s, which the last loop undoes. un has one more
    // digit for the bits shifted out of u's top.
    const u32 s = u32(__builtin_clzll(v[n - 1]));
    ScratchOf<u64> vnBuffer(n);
    ScratchOf<u64> unBuffer(size_t(m) + 1);
    u64* vn = vnBuffer.get();
    u64* un = unBuffer.get();
    // Normalise so that the divisor's top bit is set; a shift by 64 would be
    // undefined, so the shift-by-zero case copies.
    if (s == 0) {
        for (u32 i = 0; i < n; ++i)
            vn[i] = v[i];
        for (u32 i = 0; i < m; ++i)
            un[i] = u[i];
        un[m] = 0;
    } else {
        for (u32 i = n - 1; i > 0; --i)
            vn[i] = (v[i] << s) | (v[i - 1] >> (64 - s));
        vn[0] = v[0] << s;
        un[m] = u[m - 1] >> (64 - s);
        for (u32 i = m - 1; i > 0; --i)
            un[i] = (u[i] << s) | (u[i - 1] >> (64 - s));
        un[0] = u[0] << s;
    }
    const u64 top = vn[n - 1];
    const u64 second = vn[n - 2];
    // One quotient digit per step from the most significant: q[j] comes from the window un[j .. j
    // + n], whose top part stays below vn after every step.
    for (u32 j = m - n + 1; j-- > 0;) {
        // The estimate from the top two digits is at most two too big; the
        // test on the next digit takes it down to at most one too big.
        u128 qhat;
        u128 rhat;
        // Since the previous step left the window's top below vn, un[j + n] is at most top; when
        // equal, the estimate is capped at 2^64 - 1 and rhat follows as (top * 2^64 + un[j + n -
        // 1]) - (2^64 - 1) * top.
        if (un[j + n] >= top) {
            // un[j + n] == top: the estimate would not fit a digit.
            qhat = ~u64(0);
            rhat = u128(un[j + n - 1]) + top;
        } else {
            u64 quotient;
            u64 remainder;
            divide128(un[j + n], un[j + n - 1], top, quotient, remainder);
            qhat = quotient;
            rhat = remainder;
        }
        // Once rhat no longer fits a digit, the test cannot hold any more.
        while (rhat >> 64 == 0 && qhat * second > ((rhat << 64) | un[j + n - 2])) {
            // Each pass lowers the estimate by one and raises rhat by top; qhat * second cannot
            // overflow 128 bits as both are below 2^64, and rhat << 64 is only formed while rhat
            // fits a digit.
            --qhat;
            rhat += top;
        }
        const u64 digit = u64(qhat);
        u64 carry = 0;
        u64 borrow = 0;
        // Subtracts digit * vn from un[j .. j + n - 1], keeping the product's carry and the
        // subtraction's borrow apart, each at most one digit.
        for (u32 i = 0; i < n; ++i) {
            const u128 p = u128(digit) * vn[i] + carry;
            carry = u64(p >> 64);
            const u128 d = u128(un[i + j]) - u64(p) - borrow;
            un[i + j] = u64(d);
            borrow = u64(d >> 64) & 1;
        }
        // Both go into the window's top digit; bit 64 of the wrapped result shows the subtraction
        // went below zero.
        const u128 d = u128(un[j + n]) - carry - borrow;
        un[j + n] = u64(d);
        u64 qj = digit;
        if ((d >> 64) != 0) {
            // The estimate was one too big: add the divisor back once.
            --qj;
            // limbsAdd's carry out is added into the top digit, cancelling the earlier wrap.
            un[j + n] += limbsAdd(un + j, vn, n);
        }
        q[j] = qj;
    }
    // Undoes the normalising shift on the remainder; for i = n - 1 it reads un[n], inside the m +
    // 1 digits since n <= m.
    for (u32 i = 0; i < n; ++i)
        r[i] = s == 0 ? un[i] : (un[i] >> s) | (un[i + 1] << (64 - s));
}

// Digits per 32-bit chunk for every base and the chunk divisor base^digits.
struct Chunk {
    // How many base digits one division pass yields: for base 10 it is 9, with divisor 10^9 =
    // 1000000000, which fits 32 bits.
    u32 digits;
    // base^digits, the per-pass divisor in toChars; each remainder below it is written as exactly
    // digits characters, zero-padded.
    u32 divisor;
};

Chunk chunkFor(u32 base)
{
    static const uint8_t DIGITS[37] = {0,  0,  31, 20, 15, 13, 12, 11, 10, 10, 9, 9, 8, 8, 8, 8, 7, 7, 7,
                                       7,  7,  7,  7,  7,  6,  6,  6,  6,  6,  6,  6, 6, 6, 6, 6, 6, 6};
    // Entries 0 and 1 are zero; toChars rejects those bases before calling.
    Chunk c{DIGITS[base], 1};
    for (u32 i = 0; i < c.digits; ++i)
        c.divisor *= base;
    return c;
}

// Indexed by digit value, 0 to 35.
const char DIGITS_LOWER[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char DIGITS_UPPER[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Newton iteration for the inverse of an odd word modulo 2^32.
u32 inverseWord(u32 m0)
{
    // An odd m0 satisfies m0 * m0 = 1 mod 8, so m0 is its own inverse to 3 bits; the first line is
    // one Newton step (6 bits) and each loop pass doubles the correct bits, 12, 24, 48, covering
    // 32. For m0 = 3 the result is 0xAAAAAAAB: 3 * 0xAAAAAAAB = 2^33 + 1.
    u32 x = (2 - m0 * m0) * m0;
    for (int i = 0; i < 3; ++i)
        x *= 2 - m0 * x;
    return x;
}

// 32-bit Stein's method for the tail of gcd.
u32 steinWord(u32 a, u32 b)
{
    // shift is the common power of two; a is kept odd and the smaller value is taken from the
    // larger. gcd(12, 18): shift 1, a = 3, b goes 9, 6, 3, 0, giving 3 << 1 = 6.
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    int shift = __builtin_ctz(a | b);
    a >>= __builtin_ctz(a);
    while (b != 0) {
        b >>= __builtin_ctz(b);
        if (a > b)
            std::swap(a, b);
        b -= a;
    }
    return a << shift;
}

} // namespace

// ---------------------------------------------------------------- storage

BigIntCore::BigIntCore() noexcept
    : inlineWords{}, words(inlineWords), capacity(INLINE_WORDS), length(0), offset(0), negative(false),
      secure(false)
{
}

BigIntCore::BigIntCore(int64_t value) noexcept : BigIntCore()
{
    // Unsigned negation gives INT64_MIN the magnitude 2^63 without signed overflow; the two words
    // go right-aligned into the inline array and normalize strips a zero high word, so 5 ends as
    // one word and 0 as length 0.
    u64 m = value < 0 ? u64(0) - u64(value) : u64(value);
    inlineWords[INLINE_WORDS - 2] = u32(m >> 32);
    inlineWords[INLINE_WORDS - 1] = u32(m);
    length = 2;
    offset = INLINE_WORDS - 2;
    negative = value < 0;
    normalize();
}

// A copy shares a heap block by reference count; inline values are copied word by word.
BigIntCore::BigIntCore(const BigIntCore& other) noexcept : BigIntCore() { shareFrom(other); }

BigIntCore::~BigIntCore() { releaseStorage(); }

void BigIntCore::shareFrom(const BigIntCore& other) noexcept
{
    // Only the live words are copied, at the same offset.
    if (other.words != other.inlineWords) {
        BigIntBlock::addRef(other.words);
        words = other.words;
    } else {
        std::memcpy(inlineWords + other.offset, other.inlineWords + other.offset, other.length * sizeof(u32));
        words = inlineWords;
    }
    capacity = other.capacity;
    length = other.length;
    offset = other.offset;
    negative = other.negative;
    secure = other.secure;
}

BigIntCore& BigIntCore::operator=(const BigIntCore& other) noexcept
{
    if (this != &other) {
        // Copy and swap: the old storage leaves with copy's destructor, and a heap source stays
        // shared rather than duplicated.
        BigIntCore copy(other);
        swap(copy);
    }
    return *this;
}

BigIntCore& BigIntCore::copyFrom(const BigIntCore& other) noexcept
{
    return *this = other;
}

void BigIntCore::swap(BigIntCore& other) noexcept
{
    if (this == &other)
        return;
    // words must point into the owning object's own inlineWords, so inline contents are copied
    // across while heap pointers are exchanged; saved holds this object's inline words during the
    // exchange.
    bool thisInline = words == inlineWords;
    bool otherInline = other.words == other.inlineWords;
    u32 saved[INLINE_WORDS];
    std::memcpy(saved, inlineWords, sizeof saved);
    u32* thisWords = words;
    words = otherInline ? inlineWords : other.words;
    other.words = thisInline ? other.inlineWords : thisWords;
    if (otherInline)
        std::memcpy(inlineWords, other.inlineWords, sizeof saved);
    if (thisInline)
        std::memcpy(other.inlineWords, saved, sizeof saved);
    // An object that now lives on the heap keeps no stale words inline.
    if (words != inlineWords)
        explicit_bzero(inlineWords, sizeof inlineWords);
    if (other.words != other.inlineWords)
        explicit_bzero(other.inlineWords, sizeof other.inlineWords);
    explicit_bzero(saved, sizeof saved);
    std::swap(capacity, other.capacity);
    std::swap(length, other.length);
    std::swap(offset, other.offset);
    std::swap(negative, other.negative);
    std::swap(secure, other.secure);
}

void BigIntCore::ensureCapacity(u32 n, u32 m)
{
    // n is the wanted capacity in words and m the count of magnitude words, from the most
    // significant, to keep: callers pass length to keep the value and 0 when they will rewrite it.
    // m is clamped to length and n raised to m.
    m = std::min(m, length);
    n = std::max(n, m);
    bool heap = words != inlineWords;
    // A block with other holders is never written: this object moves to inline words or a fresh
    // block of n words, keeps its first m words at offset 0 and drops its reference, even when the
    // capacity already sufficed.
    if (heap && BigIntBlock::getRefCount(words) != 1) {
        u32* shared = words;
        if (n <= INLINE_WORDS) {
            std::memcpy(inlineWords, shared + offset, m * sizeof(u32));
            words = inlineWords;
            capacity = INLINE_WORDS;
        } else {
            u32 granted;
            words = BigIntBlock::allocate(n, granted, secure);
            std::memcpy(words, shared + offset, m * sizeof(u32));
            capacity = granted;
        }
        offset = 0;
        BigIntBlock::release(shared);
        return;
    }
    // Private storage that is large enough is kept as is, offset included.
    if (n <= capacity)
        return;
    u32 granted;
    if (heap) {
        // reallocate copies the whole old block into a new one, so offset still finds the
        // magnitude. Blocks come in 1024-byte granules including a 32-byte header: asking for 300
        // words (1200 bytes) grants 2048 - 32 = 2016 bytes, 504 words.
        words = BigIntBlock::reallocate(words, n, granted);
    } else {
        // Inline to heap: the kept words move to the block's start and the inline copy is wiped.
        u32* block = BigIntBlock::allocate(n, granted, secure);
        std::memcpy(block, inlineWords + offset, m * sizeof(u32));
        explicit_bzero(inlineWords, sizeof inlineWords);
        words = block;
        offset = 0;
    }
    capacity = granted;
}

void BigIntCore::releaseStorage() noexcept
{
    // The block wipes itself on its last release when marked secure; the inline words are wiped
    // here.
    if (words != inlineWords)
        BigIntBlock::release(words);
    if (secure)
        explicit_bzero(inlineWords, sizeof inlineWords);
    words = inlineWords;
    capacity = INLINE_WORDS;
    length = 0;
    offset = 0;
    negative = false;
}

void BigIntCore::normalize() noexcept
{
    // Leading zero words are dropped by moving offset; zero ends as length 0, offset 0 and
    // non-negative.
    while (length > 0 && words[offset] == 0) {
        ++offset;
        --length;
    }
    if (length == 0) {
        offset = 0;
        negative = false;
    }
}

BigIntCore& BigIntCore::setSecure(bool on) noexcept
{
    // BigIntBlock refuses to clear the wipe mark on a block that others still hold.
    secure = on;
    if (words != inlineWords)
        BigIntBlock::setSecure(words, on);
    return *this;
}

void BigIntCore::alignRight() noexcept
{
    // Puts the magnitude's last word at capacity - 1, so the more significant words an addition or
    // multiplication adds fit in front of it; memmove handles the overlap. Callers make the
    // storage private first with ensureCapacity.
    u32 target = capacity - length;
    if (target != offset)
        std::memmove(words + target, words + offset, length * sizeof(u32));
    offset = target;
}

void BigIntCore::assignMagnitude(const u32* source, u32 count, bool isNegative)
{
    // With m = 0 the old words are not kept; the storage is only made private and large enough.
    ensureCapacity(count, 0);
    std::memmove(words, source, count * sizeof(u32));
    offset = 0;
    length = count;
    negative = isNegative;
    normalize();
}

// ------------------------------------------------------------- assignment

BigIntCore& BigIntCore::clear() noexcept
{
    length = 0;
    offset = 0;
    negative = false;
    return *this;
}

BigIntCore& BigIntCore::setUint32(u32 value) { return setUint64(value); }

BigIntCore& BigIntCore::setUint64(u64 value)
{
    // High word first; normalize strips a zero high word, so 5 ends as the one word 5.
    u32 parts[2] = {u32(value >> 32), u32(value)};
    assignMagnitude(parts, 2, false);
    return *this;
}

BigIntCore& BigIntCore::setInt64(int64_t value)
{
    setUint64(value < 0 ? u64(0) - u64(value) : u64(value));
    // Set after setUint64, which writes a non-negative value; zero stays non-negative since value
    // < 0 is false for it.
    negative = value < 0;
    return *this;
}

BigIntCore& BigIntCore::setUnsignedBeBytes(const uint8_t* data, u32 count)
{
    // Leading zero bytes are skipped, then ceil(count / 4) words are filled from the last byte: 01
    // 02 03 04 05 gives 2 words, 0x00000001 then 0x02030405. No bytes give zero.
    while (count > 0 && *data == 0) {
        ++data;
        --count;
    }
    u32 n = (count + 3) / 4;
    ensureCapacity(n, 0);
    offset = 0;
    length = n;
    negative = false;
    for (u32 i = 0; i < n; ++i)
        words[i] = 0;
    for (u32 i = 0; i < count; ++i) {
        u32 fromEnd = count - 1 - i;
        words[n - 1 - fromEnd / 4] |= u32(data[i]) << (8 * (fromEnd % 4));
    }
    normalize();
    return *this;
}

BigIntCore& BigIntCore::setBeBytes(const uint8_t* data, u32 count)
{
    // Read as two's complement: a clear top bit, or no bytes at all, is a non-negative value.
    if (count == 0 || (data[0] & 0x80) == 0)
        return setUnsignedBeBytes(data, count);
    // Leading 0xFF bytes are sign extension and dropped: FF 7F keeps 7F, whose magnitude 2^8 -
    // 0x7F = 129 gives -129; FF FF keeps nothing and gives 2^0, that is -1.
    while (count > 0 && *data == 0xFF) {
        ++data;
        --count;
    }
    // The magnitude is 2^(8 * count) minus the remaining bytes: their
    // complement plus one, which may carry into one more word.
    u32 n = count / 4 + 1;
    ensureCapacity(n, 0);
    offset = 0;
    length = n;
    for (u32 i = 0; i < n; ++i)
        words[i] = 0;
    u32 carry = 1;
    for (u32 k = 0; k < count; ++k) {
        // Complement plus one, byte by byte from the least significant, with the carry running
        // upward: 80 00 gives 00 with a carry, then 0x7F + 1 = 0x80, magnitude 0x8000, so -32768.
        u32 byte = (~u32(data[count - 1 - k]) & 0xFF) + carry;
        carry = byte >> 8;
        words[n - 1 - k / 4] |= (byte & 0xFF) << (8 * (k % 4));
    }
    // The final carry sets bit 8 * count, which the extra word always has room for.
    words[n - 1 - count / 4] |= carry << (8 * (count % 4));
    negative = true;
    normalize();
    return *this;
}

// ----------------------------------------------------------------- export

uint32_t BigIntCore::getUnsignedBeBytes(uint8_t* data, u32& capacityBytes) const
{
    // Exactly getByteLength(false) bytes, least significant last; zero writes one 0 byte.
    // capacityBytes is set to the count written.
    u32 k = getByteLength(false);
    if (capacityBytes < k || data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Buffer is more required.");
    for (u32 i = 0; i < k; ++i)
        data[k - 1 - i] = uint8_t(getMagnitudeWord(i / 4) >> (8 * (i % 4)));
    capacityBytes = k;
    return k;
}

uint32_t BigIntCore::getBeBytes(uint8_t* data, u32& capacityBytes) const
{
    u32 k = getByteLength(true);
    if (capacityBytes < k || data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Buffer is more required.");
    // The bytes are produced in the caller's span, never in a temporary, so
    // that a secure value leaves no copy behind.
    for (u32 i = 0; i < k; ++i)
        data[k - 1 - i] = uint8_t(getMagnitudeWord(i / 4) >> (8 * (i % 4)));
    // Two's complement of the written magnitude in place: each byte complemented and one added
    // from the last byte. -1 writes 01 and turns it into FF; -128 writes 80 and gets 80 back.
    if (negative) {
        u32 carry = 1;
        for (u32 i = k; i-- > 0;) {
            u32 byte = (~u32(data[i]) & 0xFF) + carry;
            data[i] = uint8_t(byte);
            carry = byte >> 8;
        }
    }
    capacityBytes = k;
    return k;
}

Bytes BigIntCore::toBeBytes() const
{
    Bytes out;
    // Secure before sizing, so that no unwiped copy of the bytes ever exists.
    out.setSecure(secure);
    // 4 bytes per word plus one possible sign byte covers getByteLength(true); zero, with length
    // 0, gets the single byte it needs.
    out.resize(4 * length + 1);
    u32 n = out.length();
    getBeBytes(out.wdata(), n);
    // Shrunk to the count getBeBytes reports.
    out.resize(n);
    return out;
}

Bytes BigIntCore::toUnsignedBeBytes() const
{
    Bytes out;
    out.setSecure(secure);
    // Zero needs one byte although it has no words.
    out.resize(length == 0 ? 1 : 4 * length);
    u32 n = out.length();
    getUnsignedBeBytes(out.wdata(), n);
    out.resize(n);
    return out;
}

String BigIntCore::toString(u32 base, bool upper) const
{
    if (base < 2 || base > 36)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Invalid base.");
    String out;
    out.setSecure(secure);
    out.resize(getTextCapacity(base));
    u32 n = toChars(out.getWritable().data, out.length(), base, upper);
    out.resize(n);
    return out;
}

uint32_t BigIntCore::getTextCapacity(u32 base) const
{
    // floor(log2 base), so 32 * length / log2 overestimates the digit count: base 10 gives 3, and
    // two words give 64 / 3 + 3 = 24 chars for at most 20 digits, a sign and the NUL.
    u32 log2 = base < 2 ? 1 : 31 - __builtin_clz(base);
    // Digits and sign as the text needs them, plus the terminating NUL.
    return u32(u64(32) * std::max<u32>(length, 1) / log2 + 3);
}

uint32_t BigIntCore::toChars(char* buffer, u32 bufferSize, u32 base, bool upper) const
{
    if (base < 2 || base > 36)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Invalid base.");
    const char* table = upper ? DIGITS_UPPER : DIGITS_LOWER;
    // Chunks let each pass over the words divide by one 32-bit divisor and yield several digits at
    // once.
    Chunk chunk = chunkFor(base);
    // Digits are produced from the end of the buffer backwards, then moved
    // to the front; one byte stays free for the NUL.
    if (bufferSize < 2)
        ORRIN_RAISE(ErrorCode::ABOVE_LIMIT, "Numeric string is too long.");
    // pos starts at the byte kept for the NUL and moves down; put raises once no byte is left
    // before it.
    char* pos = buffer + bufferSize - 1;
    auto put = [&](char c) {
        if (pos == buffer)
            ORRIN_RAISE(ErrorCode::ABOVE_LIMIT, "Numeric string is too long.");
        *--pos = c;
    };
    if (length == 0) {
        put('0');
    } else {
        Scratch work(length);
        std::memcpy(work.get(), magnitude(), length * sizeof(u32));
        u32 top = 0;
        // Each pass divides work by chunk.divisor from the most significant word, skipping top
        // words already zero. A non-final remainder is written as exactly chunk.digits characters;
        // the last one without leading zeros. 1234567890123 in base 10: first remainder 567890123,
        // then quotient 1234 ends the loop as "1234".
        while (true) {
            u64 rem = 0;
            for (u32 i = top; i < length; ++i) {
                u64 cur = (rem << 32) | work[i];
                work[i] = u32(cur / chunk.divisor);
                rem = cur % chunk.divisor;
            }
            while (top < length && work[top] == 0)
                ++top;
            if (top == length) {
                do {
                    put(table[rem % base]);
                    rem /= base;
                } while (rem != 0);
                break;
            }
            for (u32 d = 0; d < chunk.digits; ++d) {
                put(table[rem % base]);
                rem /= base;
            }
        }
    }
    // The sign goes in front of the digits, before the move to the buffer's start.
    if (negative)
        put('-');
    // count excludes the NUL; memmove because source and target may overlap.
    u32 count = u32(buffer + bufferSize - 1 - pos);
    std::memmove(buffer, pos, count);
    buffer[count] = '\0';
    return count;
}

// ------------------------------------------------------------------ tests

int BigIntCore::compareMagnitude(const BigIntCore& other) const noexcept
{
    return compareArrays(magnitude(), length, other.magnitude(), other.length);
}

int BigIntCore::compare(const BigIntCore& other) const noexcept
{
    // Signs decide first; between negatives the larger magnitude is the smaller value.
    if (negative != other.negative)
        return negative ? -1 : 1;
    int c = compareMagnitude(other);
    return negative ? -c : c;
}

int BigIntCore::compare(int32_t value) const noexcept
{
    // compare(-1) and compare(1) build a one-word temporary of that sign.
    BigIntCore v(value);
    return compare(v);
}

int BigIntCore::compare(u32 value) const noexcept
{
    // Widening through int64_t keeps values above 2147483647 positive.
    BigIntCore v(int64_t{value});
    return compare(v);
}

BigIntCore& BigIntCore::negate() noexcept
{
    // Zero has no sign to flip.
    if (length != 0)
        negative = !negative;
    return *this;
}

BigIntCore& BigIntCore::abs() noexcept
{
    negative = false;
    return *this;
}

// --------------------------------------------------------------- addition

BigIntCore& BigIntCore::addMagnitude(u32 value)
{
    // Adds to the magnitude whatever the sign, so it is reached only where that is right: adding
    // to a non-negative value or subtracting from a negative one, -5 - 3 giving magnitude 8, so
    // -8.
    if (value == 0)
        return *this;
    // One more word for the carry; after alignRight the magnitude ends at capacity and addEnd
    // writes length + 1 words ending there, which the offset decrement reflects.
    ensureCapacity(length + 1, length);
    alignRight();
    addEnd(end(), magnitude(), length, &value, 1);
    length += 1;
    offset -= 1;
    bool sign = negative;
    normalize();
    negative = sign && length != 0;
    return *this;
}

BigIntCore& BigIntCore::add(u32 value)
{
    if (!negative)
        return addMagnitude(value);
    // A negative value plus a word may change sign, so the general add decides.
    BigIntCore v(int64_t{value});
    return add(v);
}

BigIntCore& BigIntCore::subtract(u32 value)
{
    if (negative)
        return addMagnitude(value);
    BigIntCore v(int64_t{value});
    return subtract(v);
}

BigIntCore& BigIntCore::add(const BigIntCore& other)
{
    // x + x is one doubling, avoiding an addEnd whose two operands are the same array.
    if (&other == this)
        return shiftLeft(1);
    if (other.length == 0)
        return *this;
    secure = secure || other.secure;
    // Equal signs, or this being zero, add the magnitudes; a zero this takes other's sign.
    if (negative == other.negative || length == 0) {
        bool sign = length == 0 ? other.negative : negative;
        // One word more than the longer operand holds the carry; the sum is written ending at
        // capacity, so offset becomes capacity - n.
        u32 n = std::max(length, other.length) + 1;
        ensureCapacity(n, length);
        alignRight();
        addEnd(end(), magnitude(), length, other.magnitude(), other.length);
        length = n;
        offset = capacity - n;
        negative = sign;
        normalize();
        return *this;
    }
    // Opposite signs: the smaller magnitude comes off the larger and the larger's sign stays. 5 +
    // (-8): c < 0, so 8 - 5 = 3 with other's sign, -3.
    int c = compareMagnitude(other);
    if (c == 0)
        return clear();
    if (c > 0) {
        // Capacity is already enough; the call only makes the storage private before the in-place
        // subtraction.
        ensureCapacity(length, length);
        alignRight();
        subtractEnd(end(), magnitude(), length, other.magnitude(), other.length);
        normalize();
        return *this;
    }
    subtractMagnitudeFrom(other);
    return *this;
}

// this = other - this (magnitudes, |other| > |this|), taking other's sign.
void BigIntCore::subtractMagnitudeFrom(const BigIntCore& other)
{
    u32 n = other.length;
    ensureCapacity(n, length);
    alignRight();
    // After alignRight this object's magnitude ends at rEnd; subtractEnd reads each of its words
    // before the slot is overwritten.
    subtractEnd(end(), other.magnitude(), n, magnitude(), length);
    length = n;
    offset = capacity - n;
    negative = other.negative;
    normalize();
}

BigIntCore& BigIntCore::subtract(const BigIntCore& other)
{
    if (&other == this)
        return clear();
    if (other.length == 0)
        return *this;
    // The negated copy shares other's storage and is only read by add.
    BigIntCore negated(other);
    negated.negative = !other.negative;
    return add(negated);
}

// --------------------------------------------------------- multiplication

void BigIntCore::multiply(const BigIntCore& other, BigIntCore& result) const
{
    // The product is built apart and swapped into result, so result may be this or other; result's
    // old contents leave with product.
    BigIntCore product;
    product.secure = secure || other.secure;
    if (length != 0 && other.length != 0) {
        u32 n = length + other.length;
        product.ensureCapacity(n, 0);
        // Operands of at least 8 words each go through 64-bit digits, squares included; a smaller
        // square uses squareArray's halved cross products.
        if (length >= WIDE_MULTIPLY_WORDS && other.length >= WIDE_MULTIPLY_WORDS)
            multiplyWide(product.words, magnitude(), length, other.magnitude(), other.length);
        else if (this == &other)
            squareArray(product.words, magnitude(), length);
        else
            multiplyArrays(product.words, magnitude(), length, other.magnitude(), other.length);
        product.length = n;
        product.negative = negative != other.negative;
        product.normalize();
    }
    result.swap(product);
}

BigIntCore& BigIntCore::multiply(const BigIntCore& other)
{
    multiply(other, *this);
    return *this;
}

BigIntCore& BigIntCore::multiply(u32 value)
{
    if (length == 0)
        return *this;
    if (value == 0)
        return clear();
    ensureCapacity(length + 1, length);
    alignRight();
    u64 carry = 0;
    // After alignRight the magnitude ends at capacity, so the loop runs from the least significant
    // word up, carrying each high half; the last carry becomes a new top word, stripped by
    // normalize if zero.
    for (u32 i = capacity; i-- > offset;) {
        u64 t = u64(words[i]) * value + carry;
        words[i] = u32(t);
        carry = t >> 32;
    }
    --offset;
    ++length;
    words[offset] = u32(carry);
    normalize();
    return *this;
}

BigIntCore BigIntCore::square() const
{
    BigIntCore result;
    multiply(*this, result);
    return result;
}

// --------------------------------------------------------------- division

void BigIntCore::divArrayTo(const BigIntCore& divisor, BigIntCore& quotient, BigIntCore& remainder) const
{
    // Divides magnitudes only: both results are non-negative and divideAndRemainder sets the
    // signs. q and r are built apart and swapped in at the end, so quotient or remainder may be
    // this or divisor.
    if (divisor.length == 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "BigIntCore divide by 0");
    bool wipe = secure || divisor.secure;
    BigIntCore q;
    BigIntCore r;
    q.secure = wipe;
    r.secure = wipe;
    int c = compareMagnitude(divisor);
    if (length == 0) {
        // both stay zero
    } else if (c < 0) {
        // |this| < |divisor|: quotient 0, remainder |this|.
        r = *this;
        r.negative = false;
        r.secure = wipe;
    } else if (c == 0) {
        q.setUint32(1);
    } else if (divisor.length == 1) {
        q = *this;
        q.negative = false;
        q.secure = wipe;
        // A one-word divisor divides a copy of |this| in place, and the word remainder becomes r.
        r.setUint32(q.divideByWord(divisor.words[divisor.offset]));
    } else {
        // On 64-bit digits: a quarter of the inner steps of 32-bit ones.
        const u32 m = (length + 1) / 2;
        // Word counts rounded up to digits: 5 words give 3 digits. |this| > |divisor| here, so m
        // >= n.
        const u32 n = (divisor.length + 1) / 2;
        ScratchOf<u64> u(m);
        ScratchOf<u64> v(n);
        ScratchOf<u64> qd(size_t(m) - n + 1);
        ScratchOf<u64> rd(n);
        packDigits(u.get(), *this, m);
        packDigits(v.get(), divisor, n);
        if (n == 1) {
            // A divisor of two words: one digit, divided into each in turn.
            unsigned __int128 rest = 0;
            // rest stays below v[0] before each shift, so each 128-bit quotient fits one digit.
            for (u32 i = m; i-- > 0;) {
                rest = (rest << 64) | u[i];
                qd[i] = u64(rest / v[0]);
                rest %= v[0];
            }
            rd[0] = u64(rest);
        } else {
            // The divisor has more than two words here, so its top word lies in digit n - 1 and
            // makes that digit non-zero, as knuthDivide needs.
            knuthDivide(qd.get(), rd.get(), u.get(), m, v.get(), n);
        }
        q.setMagnitudeDigits(qd.get(), m - n + 1);
        r.setMagnitudeDigits(rd.get(), n);
    }
    quotient.swap(q);
    remainder.swap(r);
}

void BigIntCore::setMagnitudeDigits(const uint64_t* digits, uint32_t count)
{
    // Digit i's low half goes to word n - 1 - 2i and its high half to n - 2 - 2i; zero high words
    // are stripped by normalize.
    const u32 n = 2 * count;
    ensureCapacity(n, 0);
    offset = 0;
    for (u32 i = 0; i < n; ++i)
        words[n - 1 - i] = u32(digits[i / 2] >> (32 * (i % 2)));
    length = n;
    normalize();
}

void BigIntCore::divideAndRemainder(const BigIntCore& divisor, BigIntCore& quotient, BigIntCore& remainder) const
{
    // Truncating division: the quotient's sign is the sign product and the remainder takes the
    // dividend's, so -7 by 2 gives -3 and -1.
    bool quotientNegative = negative != divisor.negative;
    bool remainderNegative = negative;
    BigIntCore q;
    BigIntCore r;
    divArrayTo(divisor, q, r);
    q.negative = quotientNegative && q.length != 0;
    r.negative = remainderNegative && r.length != 0;
    quotient.swap(q);
    remainder.swap(r);
}

BigIntCore BigIntCore::divide(const BigIntCore& divisor) const
{
    BigIntCore q;
    BigIntCore r;
    divideAndRemainder(divisor, q, r);
    return q;
}

BigIntCore BigIntCore::mod(const BigIntCore& m) const
{
    BigIntCore q;
    BigIntCore r;
    divideAndRemainder(m, q, r);
    // Moves a negative remainder into [0, |m|) for either sign of m: -7 mod 5 gives r = -2, then
    // 3; -7 mod -5 also gives 3.
    if (r.negative) {
        if (m.negative)
            r.subtract(m);
        else
            r.add(m);
    }
    return r;
}

uint32_t BigIntCore::divideByWord(u32 divisor)
{
    if (divisor == 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "BigIntCore divide by 0");
    if (length == 0)
        return 0;
    // Makes shared storage private before the in-place division; the sign is kept unless the
    // quotient is zero.
    ensureCapacity(length, length);
    u64 rem = 0;
    for (u32 i = offset; i < offset + length; ++i) {
        u64 cur = (rem << 32) | words[i];
        words[i] = u32(cur / divisor);
        rem = cur % divisor;
    }
    normalize();
    return u32(rem);
}

int32_t BigIntCore::divideByInt(int32_t divisor)
{
    // Unsigned negation gives INT32_MIN the magnitude 2^31.
    u32 d = divisor < 0 ? u32(0) - u32(divisor) : u32(divisor);
    bool sign = negative;
    u32 rem = divideByWord(d);
    negative = sign && length != 0;
    return divisor < 0 ? -int32_t(rem) : int32_t(rem);
}

uint32_t BigIntCore::modWord(u32 divisor) const
{
    if (divisor == 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "BigIntCore divide by 0");
    // Remainder of the magnitude, sign ignored; the words are only read.
    u64 rem = 0;
    const u32* w = magnitude();
    for (u32 i = 0; i < length; ++i)
        rem = ((rem << 32) | w[i]) % divisor;
    return u32(rem);
}

// ------------------------------------------------------------------- bits

BigIntCore& BigIntCore::shiftLeft(u64 bits)
{
    if (length == 0 || bits == 0)
        return *this;
    u64 wordShift = bits / 32;
    u32 bitShift = u32(bits % 32);
    // One more top word when the shift pushes bits past the top word's leading zeros: 0x40000000
    // shifted by 2 needs it.
    u32 extra = bitShift > u32(__builtin_clz(words[offset])) ? 1 : 0;
    u64 grown = wordShift + length + extra;
    // At this bound, 4 bytes per word still fits 32 bits; larger shifts raise out of memory.
    if (grown > 0x3FFFFFF0u)
        throw noresource_exception("", ErrorCode::OUT_OF_MEMORY);
    u32 n = u32(grown);
    ensureCapacity(n, length);
    // Lay the magnitude where its shifted words will start, then shift the
    // bits from the most significant word down, then zero the low words.
    u32 start = capacity - n;
    // The magnitude is moved to where the shifted value starts, then each word takes its own bits
    // shifted up and the top bits of the next less significant word, most significant first, so
    // every word read is still unshifted; extra takes the top word's spilled bits.
    std::memmove(words + start + extra, words + offset, length * sizeof(u32));
    if (bitShift != 0) {
        u32* w = words + start + extra;
        if (extra)
            words[start] = w[0] >> (32 - bitShift);
        for (u32 i = 0; i + 1 < length; ++i)
            w[i] = (w[i] << bitShift) | (w[i + 1] >> (32 - bitShift));
        w[length - 1] <<= bitShift;
    }
    // The wordShift low words become zero.
    std::memset(words + start + extra + length, 0, size_t(wordShift) * sizeof(u32));
    offset = start;
    length = n;
    normalize();
    return *this;
}

BigIntCore& BigIntCore::shiftRight(u64 bits)
{
    if (length == 0 || bits == 0)
        return *this;
    // All significant bits shifted out gives zero. The magnitude is shifted, so negative values
    // round toward zero: -5 >> 1 is -2.
    if (bits >= u64(length) * 32 - __builtin_clz(words[offset]))
        return clear();
    u32 wordShift = u32(bits / 32);
    u32 bitShift = u32(bits % 32);
    // Dropping the low words only shortens length, since words run most significant first.
    length -= wordShift;
    if (bitShift != 0) {
        // Storage is made private only when words are rewritten.
        ensureCapacity(length, length);
        u32* w = words + offset;
        // From the least significant word up, each takes the low bits of its more significant
        // neighbour, which is still unshifted.
        for (u32 i = length; i-- > 1;)
            w[i] = (w[i] >> bitShift) | (w[i - 1] << (32 - bitShift));
        w[0] >>= bitShift;
    }
    normalize();
    return *this;
}

BigIntCore& BigIntCore::truncateBits(u64 bits)
{
    // Keeps the low bits of the magnitude; the sign is unchanged. bits = 40 keeps 2 words, the top
    // one masked to 8 bits.
    if (length == 0 || bits >= u64(length) * 32)
        return *this;
    u32 keep = u32((bits + 31) / 32);
    offset += length - keep;
    length = keep;
    if (bits % 32 != 0 && keep > 0) {
        ensureCapacity(length, length);
        words[offset] &= (u32(1) << (bits % 32)) - 1;
    }
    normalize();
    return *this;
}

BigIntCore& BigIntCore::setBit(u64 index)
{
    // Bits follow two's complement as in testBit, so an already set bit needs nothing; for a
    // negative value that covers every bit above its magnitude.
    if (testBit(index))
        return *this;
    // With bit n clear, OR-ing 2^n is adding it, for either sign.
    BigIntCore bit(1);
    bit.shiftLeft(index);
    return add(bit);
}

bool BigIntCore::testBit(u64 index) const noexcept
{
    // For a negative value, -m is ~(m - 1) in two's complement: bits below m's lowest set bit are
    // 0, that bit is 1, higher bits are m's inverted, and beyond the magnitude all are 1. For -4
    // (m = 100b): bit 1 is 0, bit 2 is 1, bit 3 is 1.
    u64 word = index / 32;
    if (!negative)
        return word < length && (getMagnitudeWord(u32(word)) >> (index % 32) & 1) != 0;
    if (word >= length)
        return true;
    u64 lowest = getLowestSetBit();
    if (index < lowest)
        return false;
    if (index == lowest)
        return true;
    return (getMagnitudeWord(u32(word)) >> (index % 32) & 1) == 0;
}

// Word n of the two's complement form by the same rule on words: 0 below the lowest non-zero word,
// that word negated, higher words complemented, all ones beyond. -1 gives 0xFFFFFFFF for every
// word.
uint32_t BigIntCore::getInt(u32 n) const noexcept
{
    if (!negative)
        return getMagnitudeWord(n);
    if (n >= length)
        return 0xFFFFFFFFu;
    u32 lowestWord = 0;
    // Ends because a negative value is non-zero after normalize.
    while (getMagnitudeWord(lowestWord) == 0)
        ++lowestWord;
    u32 w = getMagnitudeWord(n);
    if (n < lowestWord)
        return 0;
    return n == lowestWord ? u32(0) - w : ~w;
}

uint64_t BigIntCore::bitLength() const noexcept
{
    // Two's complement length without the sign bit: a negative power of two needs one bit less, -8
    // giving 3 instead of 4. Zero gives 1.
    if (length == 0)
        return 1;
    u64 bits = u64(length - 1) * 32 + bitsOfWord(words[offset]);
    if (negative && getLowestSetBit() == bits - 1)
        --bits;
    return bits;
}

// Bits of the magnitude alone; zero gives 1.
uint64_t BigIntCore::getBitLength() const noexcept
{
    return length == 0 ? 1 : u64(length - 1) * 32 + bitsOfWord(words[offset]);
}

uint64_t BigIntCore::getLowestSetBit() const noexcept
{
    // All ones for zero, which has no set bit; bsf32 raises on it.
    if (length == 0)
        return ~u64(0);
    // Ends because the value is non-zero here.
    for (u32 i = 0;; ++i) {
        u32 w = getMagnitudeWord(i);
        if (w != 0)
            return u64(i) * 32 + __builtin_ctz(w);
    }
}

uint32_t BigIntCore::bsf32() const
{
    u64 lowest = getLowestSetBit();
    if (lowest > 0xFFFFFFFFu)
        ORRIN_RAISE(ErrorCode::TOO_MANY, "Bit length too large.");
    return u32(lowest);
}

uint32_t BigIntCore::getByteLength(bool twosComplement) const noexcept
{
    // Zero takes one byte.
    if (length == 0)
        return 1;
    u64 magnitudeBits = u64(length - 1) * 32 + bitsOfWord(words[offset]);
    u32 bytes = u32((magnitudeBits + 7) / 8);
    if (!twosComplement)
        return bytes;
    // A magnitude filling whole bytes needs a sign byte: 128 takes 2 bytes, 00 80.
    bool topBitSet = magnitudeBits % 8 == 0;
    if (negative) {
        u32 top = words[offset];
        // The exception is a negative power of two whose bit starts a byte, such as -128 or
        // -32768: that bit is its sign bit, so it fits the smaller count; -128 gives (7 + 6) / 8 =
        // 1 byte.
        bool powerOfByteSign = (top == 0x80 || top == 0x8000 || top == 0x800000 || top == 0x80000000u) &&
                               getLowestSetBit() == magnitudeBits - 1;
        if (powerOfByteSign)
            return u32((bitLength() + 6) / 8);
    }
    return bytes + (topBitSet ? 1 : 0);
}

// --------------------------------------------------------------- modular

BigIntCore BigIntCore::modExp(const BigIntCore& e, const BigIntCore& m) const
{
    // Needs m >= 1; the result is in [0, m), secure when any operand is.
    if (m.negative || m.length == 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Modulus not positive");
    bool wipe = secure || e.secure || m.secure;
    bool modulusIsOne = m.compare(1) == 0;
    BigIntCore result;
    result.secure = wipe;
    // Powers that are 1 whatever e is: e = 0, base 1, or base -1 with an even exponent; modulo 1
    // they become 0.
    if (e.isZero() || compare(1) == 0 || (compare(-1) == 0 && e.isEven())) {
        result.setUint32(modulusIsOne ? 0 : 1);
        return result;
    }
    // Zero to a positive power is 0.
    if (isZero() && !e.negative)
        return result;
    BigIntCore exponent(e);
    exponent.abs();
    // Reduced into [0, m) only when negative or too large.
    BigIntCore base = (negative || compareMagnitude(m) >= 0) ? mod(m) : *this;
    base.setSecure(wipe);
    // Odd moduli go through Montgomery arithmetic in oddModExp.
    if (m.isOdd()) {
        result = base.oddModExp(exponent, m);
    } else {
        // m = q * 2^k with q odd: one power modulo each factor, joined by the
        // Chinese remainder theorem.
        uint64_t k = m.getLowestSetBit();
        // m = 12 gives k = 2 and q = 3.
        BigIntCore q(m);
        q.shiftRight(k);
        BigIntCore a1;
        a1.setSecure(wipe);
        // With q = 1 every residue modulo q is 0, so a1 stays 0.
        if (q.compare(1) != 0)
            a1 = base.mod(q).oddModExp(exponent, q);
        BigIntCore a2 = base.modExp2(exponent, k);
        BigIntCore twoK(1);
        twoK.shiftLeft(k);
        // y1 = 2^-k mod q and y2 = q^-1 mod 2^k; then a1 * 2^k * y1 + a2 * q * y2 is a1 mod q and
        // a2 mod 2^k, reduced modulo m.
        BigIntCore y1 = twoK.modInverse(q);
        BigIntCore y2 = q.modInverse(twoK);
        a1.multiply(twoK).multiply(y1);
        a2.multiply(q).multiply(y2);
        a1.add(a2);
        result = a1.mod(m);
    }
    if (e.negative)
        result = result.modInverse(m);
    result.setSecure(wipe);
    return result;
}

void BigIntCore::modExpPair(BigIntCore& r1, const BigIntCore& x1, const BigIntCore& e1, const BigIntCore& m1,
                            BigIntCore& r2, const BigIntCore& x2, const BigIntCore& e2, const BigIntCore& m2)
{
    const bool wipe = x1.secure || e1.secure || m1.secure || x2.secure || e2.secure || m2.secure;
    // When the pair routine reports false, each power is computed on its own with modExp.
    if (MontgomeryIfma::modExpPair(r1, x1, e1, m1, r2, x2, e2, m2, wipe))
        return;
    BigIntCore first = x1.modExp(e1, m1);
    BigIntCore second = x2.modExp(e2, m2);
    first.setSecure(wipe);
    second.setSecure(wipe);
    r1.swap(first);
    r2.swap(second);
}

BigIntCore BigIntCore::oddModExp(const BigIntCore& e, const BigIntCore& m) const
{
    bool wipe = secure || e.secure || m.secure;
    BigIntCore result;
    result.setSecure(wipe);
    if (e.isZero()) {
        result.setUint32(m.compare(1) == 0 ? 0 : 1);
        return result;
    }
    if (e.compare(1) == 0) {
        result = *this;
        result.setSecure(wipe);
        return result;
    }
    if (isZero())
        return result;
    // Sliding window: the width grows with the exponent's bit count, from 1 up to 7. 30 bits pass
    // the thresholds 7 and 25 and give width 3, with a table of 2^(3-1) = 4 odd powers, base^1,
    // base^3, base^5, base^7.
    uint64_t bits = e.bitLength();
    static const uint64_t THRESHOLDS[] = {7, 25, 81, 241, 673, 1793};
    uint32_t window = 1;
    while (window <= 6 && bits > THRESHOLDS[window - 1])
        ++window;
    MontgomeryContext context(m);
    const uint32_t n = context.getLimbs();
    // Odd powers base^1, base^3, ..., base^(2^w - 1) in Montgomery form.
    MontgomeryWords table(size_t(n) << (window - 1));
    MontgomeryWords accumulator(n);
    MontgomeryWords baseSquared(n);
    // table[0] is base in Montgomery form; each next odd power is the previous one times base^2.
    context.toMontgomery(table.get(), *this);
    if (window > 1) {
        context.square(baseSquared.get(), table.get());
        for (uint32_t i = 1; i < (1u << (window - 1)); ++i)
            context.multiply(table + size_t(i) * n, table + size_t(i - 1) * n, baseSquared.get());
    }
    bool started = false;
    int64_t i = int64_t(bits) - 1;
    // From the top bit down: a zero bit squares the accumulator; a set bit starts a window of at
    // most width bits ending on a set bit, so its value is odd and sits at index value >> 1. e =
    // 13 (1101b), width 3: bits 3..2 give 3 and base^3; bit 1 squares to base^6; bit 0 squares to
    // base^12 and multiplies by base, base^13.
    while (i >= 0) {
        if (!e.testBit(uint64_t(i))) {
            context.square(accumulator.get(), accumulator.get());
            --i;
            continue;
        }
        int64_t low = std::max<int64_t>(i - int64_t(window) + 1, 0);
        while (!e.testBit(uint64_t(low)))
            ++low;
        uint32_t value = 0;
        for (int64_t b = i; b >= low; --b)
            value = (value << 1) | (e.testBit(uint64_t(b)) ? 1 : 0);
        const uint64_t* entry = table + size_t(value >> 1) * n;
        // i starts at the exponent's top set bit for the non-negative exponents modExp passes, so
        // the first window copies its entry and the accumulator is never squared before it holds a
        // value.
        if (!started) {
            std::memcpy(accumulator.get(), entry, n * sizeof(uint64_t));
            started = true;
        } else {
            for (int64_t s = i; s >= low; --s)
                context.square(accumulator.get(), accumulator.get());
            context.multiply(accumulator.get(), accumulator.get(), entry);
        }
        i = low - 1;
    }
    // Converted out of Montgomery form into result with the wipe setting.
    context.fromMontgomery(result, accumulator.get(), wipe);
    return result;
}

// x mod 2^k in [0, 2^k): the magnitude's low k bits, for a negative value taken from 2^k. -3 mod
// 8: 3, then 8 - 3 = 5.
BigIntCore BigIntCore::mod2(uint64_t k) const
{
    if ((k + 31) / 32 > 0xFFFFFFFFu)
        ORRIN_RAISE(ErrorCode::TOO_MANY, "P is too large.");
    BigIntCore r(*this);
    r.negative = false;
    r.truncateBits(k);
    if (negative && !r.isZero()) {
        BigIntCore power(1);
        power.setSecure(secure);
        power.shiftLeft(k);
        power.subtract(r);
        r.swap(power);
    }
    return r;
}

BigIntCore BigIntCore::modExp2(const BigIntCore& e, uint64_t k) const
{
    bool wipe = secure || e.secure;
    BigIntCore base = mod2(k);
    base.setSecure(wipe);
    BigIntCore exponent(e);
    exponent.abs();
    exponent.setSecure(wipe);
    // The odd residues modulo 2^k form a group of order 2^(k-1).
    if (base.isOdd())
        exponent.truncateBits(k == 0 ? 0 : k - 1);
    BigIntCore result(1);
    result.setSecure(wipe);
    uint64_t bits = exponent.isZero() ? 0 : exponent.bitLength();
    // Square-and-multiply from the lowest exponent bit, each product and square reduced modulo 2^k
    // so the numbers stay near k bits; base is not squared after the last bit.
    for (uint64_t i = 0; i < bits; ++i) {
        if (exponent.testBit(i))
            result = result.multiply(base).mod2(k);
        if (i + 1 < bits)
            base = base.square().mod2(k);
    }
    return result.mod2(k);
}

BigIntCore BigIntCore::modInverse(const BigIntCore& m) const
{
    if (m.negative)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Modulus not positive.");
    bool wipe = secure || m.secure;
    // Reduced into [0, m); modulo 1 the inverse is 0, and 1 is its own inverse.
    BigIntCore a = (negative || compareMagnitude(m) >= 0) ? mod(m) : *this;
    a.setSecure(wipe);
    if (m.compare(1) == 0)
        return a.clear();
    if (a.compare(1) == 0)
        return a;
    a.mutableModInverse(m);
    return a;
}

BigIntCore& BigIntCore::mutableModInverse(const BigIntCore& m)
{
    bool wipe = secure || m.secure;
    // Odd m goes to modInverse2. Even m needs an odd value, since a shared factor 2 leaves no
    // inverse.
    if (m.isOdd()) {
        BigIntCore inverse = modInverse2(m);
        swap(inverse);
        return setSecure(wipe);
    }
    if (isEven())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "BigInteger is not invertible.");
    // m = q * 2^k with q odd; when m is a power of two the Newton inverse alone is the answer.
    uint64_t k = m.getLowestSetBit();
    BigIntCore q(m);
    q.shiftRight(k);
    if (q.compare(1) == 0) {
        BigIntCore inverse = modInverseMP2(k);
        swap(inverse);
        return setSecure(wipe);
    }
    // Chinese remainder: x1 = a^-1 mod q, x2 = a^-1 mod 2^k, y1 = 2^-k mod q, y2 = q^-1 mod 2^k,
    // and x1 * 2^k * y1 + x2 * q * y2 reduced modulo m.
    BigIntCore x1 = mod(q).modInverse2(q);
    BigIntCore x2 = modInverseMP2(k);
    BigIntCore y1 = modInverseBP2(q, k);
    BigIntCore y2 = q.modInverseMP2(k);
    x1.shiftLeft(k).multiply(y1);
    x2.multiply(q).multiply(y2);
    x1.add(x2);
    BigIntCore result = x1.mod(m);
    swap(result);
    return setSecure(wipe);
}

namespace {

// C (n digits) = a^-1 mod p for p odd of n digits and 0 < a < p: the binary
// extended Euclidean algorithm, with A * a = u and C * a = v mod p
// throughout. False when a and p have a common factor.
bool binaryInverse(u64* C, const BigIntCore& a, const BigIntCore& p, u32 n)
{
    // Four n-digit arrays in one wiped buffer: u starts as a, v as p and A as 1; m keeps p while v
    // changes. C is the caller's digits, zero on entry, so C * a = 0 = v mod p holds at the start.
    ScratchOf<u64> buffer(size_t(4) * n);
    u64* u = buffer.get();
    u64* v = u + n;
    u64* A = v + n;
    u64* m = A + n;
    packDigits(u, a, n);
    packDigits(v, p, n);
    std::memcpy(m, v, n * sizeof(u64));
    A[0] = 1;
    // Halving u halves A modulo p, and taking v from u takes C from A, keeping both relations;
    // each pass shrinks u or v until u is zero.
    while (!limbsZero(u, n)) {
        while ((u[0] & 1) == 0) {
            limbsHalve(u, n, 0);
            halveModulo(A, m, n);
        }
        while ((v[0] & 1) == 0) {
            limbsHalve(v, n, 0);
            halveModulo(C, m, n);
        }
        if (limbsAtLeast(u, v, n)) {
            limbsSubtract(u, v, n);
            subtractModulo(A, C, m, n);
        } else {
            limbsSubtract(v, u, n);
            subtractModulo(C, A, m, n);
        }
    }
    // v is the greatest common divisor now.
    if (v[0] != 1)
        return false;
    for (u32 i = 1; i < n; ++i)
        if (v[i] != 0)
            return false;
    return true;
}

} // namespace

BigIntCore BigIntCore::modInverse2(const BigIntCore& p) const
{
    bool wipe = secure || p.secure;
    if (!negative && !p.negative && length != 0 && p.isOdd() && compareMagnitude(p) < 0) {
        // Fast path for a positive a below an odd p; n is p's size in 64-bit digits.
        const u32 n = u32((p.bitLength() + 63) / 64);
        ScratchOf<u64> digits(n);
        if (!binaryInverse(digits.get(), *this, p, n))
            ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "BigInteger is not invertible.");
        BigIntCore inverse;
        inverse.secure = wipe;
        inverse.setMagnitudeDigits(digits.get(), n);
        return inverse;
    }
    // General path: f is made odd, then each step replaces f by f - g or f + g, whichever is
    // divisible by 4, strips its twos and shifts y left by as many; j counts them, and fixup
    // finally divides x by 2^j modulo p.
    BigIntCore f(*this);
    BigIntCore g(p);
    BigIntCore x(1);
    BigIntCore y;
    f.setSecure(wipe);
    g.setSecure(wipe);
    x.setSecure(wipe);
    y.setSecure(wipe);
    if (f.isZero())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "BigInteger is not invertible.");
    // Invariants: x * a = f * 2^j and y * a = -g * 2^j modulo p.
    uint64_t t = f.getLowestSetBit();
    f.shiftRight(t);
    uint64_t j = t;
    while (f.compare(1) != 0) {
        if (f.isZero())
            ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "BigInteger is not invertible.");
        if (f.compareMagnitude(g) < 0) {
            f.swap(g);
            x.swap(y);
        }
        // f and g are both odd; when their low two bits agree f - g is divisible by 4, otherwise f
        // + g is.
        if (((f.getMagnitudeWord(0) ^ g.getMagnitudeWord(0)) & 3) == 0) {
            f.subtract(g);
            x.subtract(y);
        } else {
            f.add(g);
            x.add(y);
        }
        if (f.isZero())
            ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "BigInteger is not invertible.");
        t = f.getLowestSetBit();
        f.shiftRight(t);
        y.shiftLeft(t);
        j += t;
    }
    // fixup works on the magnitude, so x is first made non-negative by adding p.
    while (x.isNegative())
        x.add(p);
    return fixup(x, p, j);
}

BigIntCore BigIntCore::fixup(const BigIntCore& x, const BigIntCore& p, uint64_t j)
{
    bool wipe = x.secure || p.secure;
    BigIntCore c(x);
    c.setSecure(wipe);
    // r = -p^-1 mod 2^32 for odd p; adding (r * c mod 2^32) * p clears c's low 32 bits, so the
    // shift divides by 2^32 exactly modulo p. p = 3, c = 1, j = 1: r = 0x55555555, v = 1 after
    // masking, c = 1 + 3 = 4, shifted to 2, and 2 * 2 = 4 is 1 mod 3.
    uint32_t r = 0u - inverseWord(p.getMagnitudeWord(0));
    for (uint64_t i = 0; i < j / 32; ++i) {
        BigIntCore v(int64_t{r * c.getMagnitudeWord(0)});
        v.multiply(p);
        c.add(v);
        c.shiftRight(32);
    }
    uint32_t rest = uint32_t(j % 32);
    if (rest != 0) {
        // The remaining j % 32 bits use the same step with the multiplier masked to that many
        // bits.
        uint32_t v32 = (r * c.getMagnitudeWord(0)) & ((1u << rest) - 1);
        BigIntCore v(int64_t{v32});
        v.multiply(p);
        c.add(v);
        c.shiftRight(rest);
    }
    if (c.compareMagnitude(p) >= 0)
        c = c.mod(p);
    c.setSecure(wipe);
    return c;
}

BigIntCore BigIntCore::modInverseBP2(const BigIntCore& p, uint64_t j)
{
    // 2^-j mod p, by dividing 1 by 2^j through fixup.
    BigIntCore one(1);
    one.setSecure(p.secure);
    return fixup(one, p, j);
}

BigIntCore BigIntCore::modInverseMP2(uint64_t k) const
{
    // Only odd values are invertible modulo 2^k; k above 64 goes to the extended Euclidean path.
    if (isEven())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Non-invertible. (GCD != 1)");
    if (k > 64)
        return euclidModInverse(k);
    // getInt gives two's complement words, which equal a negative value modulo 2^k, so the inverse
    // is that of the value itself. inverseWord is right to 32 bits; one more Newton step on the
    // low 64 bits extends it to 64 for k > 32, and the mask cuts it to k bits.
    uint32_t low = getInt(0);
    uint64_t inverse = inverseWord(low);
    if (k > 32) {
        uint64_t low64 = uint64_t(getInt(1)) << 32 | low;
        inverse *= 2 - low64 * inverse;
    }
    if (k < 64)
        inverse &= (uint64_t(1) << k) - 1;
    BigIntCore result;
    result.setSecure(secure);
    result.setUint64(inverse);
    return result;
}

BigIntCore BigIntCore::euclidModInverse(uint64_t k) const
{
    bool wipe = secure;
    // Extended Euclid between 2^k and |this|; t0 and t1 hold coefficient magnitudes whose signs
    // alternate, so each update adds.
    BigIntCore modulus(1);
    modulus.shiftLeft(k);
    BigIntCore a(*this);
    a.abs();
    BigIntCore b;
    BigIntCore q;
    BigIntCore r;
    BigIntCore t0(1);
    BigIntCore t1;
    for (BigIntCore* v : {&a, &b, &q, &r, &t0, &t1})
        v->setSecure(wipe);
    // a = 1: its inverse is 1, and that of a negative value 2^k - 1.
    if (a.compare(1) == 0)
        return negative ? modulus.subtract(t0) : t0;
    // 2^k = t1 * a + b starts the sequence; b = 0 means a divides 2^k, so a shares the factor 2.
    modulus.divArrayTo(a, t1, b);
    if (b.isZero())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "BigInteger value is not invertible.");
    while (b.compare(1) != 0) {
        a.divArrayTo(b, q, r);
        // A zero remainder before reaching 1 means a common factor above 1.
        if (r.isZero())
            ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "BigInteger value is not invertible.");
        a.swap(r);
        q.multiply(t1);
        t0.add(q);
        // When a reaches 1, t0 is the inverse of |this|; a negative value takes 2^k - t0.
        if (a.compare(1) == 0)
            return negative ? modulus.subtract(t0) : t0;
        b.divArrayTo(a, q, r);
        if (r.isZero())
            ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "BigInteger value is not invertible.");
        b.swap(r);
        q.multiply(t0);
        t1.add(q);
    }
    // 2^k - t1 is the inverse of |this|; that of a negative value is t1.
    if (negative)
        return t1;
    modulus.subtract(t1);
    modulus.setSecure(wipe);
    return modulus;
}

BigIntCore BigIntCore::gcd(const BigIntCore& other) const
{
    bool wipe = secure || other.secure;
    BigIntCore a(*this);
    BigIntCore b(other);
    a.abs().setSecure(wipe);
    b.abs().setSecure(wipe);
    if (a.isZero())
        return b;
    while (!b.isZero()) {
        // Euclid's remainder steps run until b is zero or the word lengths differ by exactly one;
        // Stein's method finishes from there.
        if (a.length == b.length + 1 || b.length == a.length + 1)
            break;
        BigIntCore r = a.mod(b);
        a.swap(b);
        b.swap(r);
    }
    if (b.isZero())
        return a;
    // Stein's binary method for operands of nearly equal length.
    uint64_t za = a.getLowestSetBit();
    uint64_t zb = b.getLowestSetBit();
    uint64_t common = std::min(za, zb);
    a.shiftRight(za);
    b.shiftRight(zb);
    while (true) {
        if (a.length <= 1 && b.length <= 1) {
            a.setUint32(steinWord(a.getMagnitudeWord(0), b.getMagnitudeWord(0)));
            break;
        }
        int c = a.compareMagnitude(b);
        // Equal odd values are the odd part of the gcd.
        if (c == 0)
            break;
        if (c > 0) {
            a.subtract(b);
            a.shiftRight(a.getLowestSetBit());
        } else {
            b.subtract(a);
            b.shiftRight(b.getLowestSetBit());
        }
    }
    a.shiftLeft(common);
    return a;
}

// ---------------------------------------------------------------- random

BigIntCore& BigIntCore::randBits(uint64_t n, Randomizer& source)
{
    if (n == 0)
        return clear();
    // ceil(n / 32) words of random bytes with the top word masked to n % 32 bits: n = 40 takes 2
    // words and keeps 8 bits of the top one.
    uint64_t count = (n + 31) / 32;
    // Same word-count bound as shiftLeft.
    if (count > 0x3FFFFFF0u)
        throw noresource_exception("", ErrorCode::OUT_OF_MEMORY);
    uint32_t w = uint32_t(count);
    ensureCapacity(w, 0);
    offset = 0;
    length = w;
    negative = false;
    source.generate(reinterpret_cast<uint8_t*>(words), w * 4);
    if (n % 32 != 0)
        words[0] &= (1u << (n % 32)) - 1;
    normalize();
    return *this;
}

BigIntCore& BigIntCore::randBits(uint64_t n)
{
    smart_ptr<Randomizer> randomizer = System::getSecureRandomizer();
    return randBits(n, *randomizer);
}

BigIntCore& BigIntCore::randRange(const BigIntCore& limit, Randomizer& source)
{
    if (limit.length == 0)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "N is 0. required plus value.");
    if (limit.negative)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "N is minus. required plus value.");
    uint32_t top = limit.words[limit.offset];
    if (top == 0)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "N is corrupted");
    uint32_t bit = 31 - __builtin_clz(top);
    // 2^(bit + 1) - 1 without shifting by 32 when bit is 31: every bit up to limit's top bit.
    uint32_t mask = (1u << bit) | ((1u << bit) - 1);
    uint32_t n = limit.length;
    // limit is this object: filling the words would overwrite limit, so a copy is used.
    if (&limit == this) {
        BigIntCore copy(limit);
        return randRange(copy, source);
    }
    ensureCapacity(n, 0);
    offset = 0;
    length = n;
    negative = false;
    source.generate(reinterpret_cast<uint8_t*>(words), n * 4);
    words[0] &= mask;
    // Equal word counts at offset 0, so compareArrays orders word by word. When the draw is not
    // below limit, only the top word is redrawn until it is below limit's top word, which puts the
    // value below limit whatever the lower words are; with top word 5 and mask 7, draws 5 to 7 are
    // retried.
    if (compareArrays(words, n, limit.magnitude(), n) >= 0) {
        do {
            source.generate(reinterpret_cast<uint8_t*>(words), 4);
            words[0] &= mask;
        } while (words[0] >= top);
    }
    normalize();
    return *this;
}

} // namespace orrin
