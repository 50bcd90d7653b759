#include "orrin_sha_extensions.h"

#include <atomic>

#if ORRIN_SHA_EXTENSIONS
#include <cpuid.h>
#include <immintrin.h>

#include <utility>
#endif

namespace orrin {

namespace {

// Constant-initialised, so hashers used by other static initialisers see it.
std::atomic<bool> switchedOff{false};

#if ORRIN_SHA_EXTENSIONS

bool detect()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool ssse3 = (c & bit_SSSE3) != 0;
    const bool sse41 = (c & bit_SSE4_1) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    const bool sha = (b & bit_SHA) != 0;
    return ssse3 && sse41 && sha;
}

#define ORRIN_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))
#define ORRIN_SHA_INLINE ORRIN_SHA_TARGET inline __attribute__((always_inline))

// One group of four SHA-1 rounds. The message schedule runs three groups
// ahead of the rounds in four registers: msg1 starts a future group, the xor
// adds the words eight back, msg2 completes the next group. The E registers
// take turns carrying e (rotated by sha1nexte) into the next group.
template <int G>
ORRIN_SHA_INLINE void sha1Group(__m128i& abcd, __m128i& e0, __m128i& e1, __m128i (&w)[4])
{
    __m128i& e = (G % 2 == 0) ? e0 : e1;
    __m128i& next = (G % 2 == 0) ? e1 : e0;
    if constexpr (G == 0)
        e = _mm_add_epi32(e, w[0]);
    else
        e = _mm_sha1nexte_epu32(e, w[G % 4]);
    next = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e, G / 5);
    if constexpr (G >= 3 && G <= 18)
        w[(G + 1) % 4] = _mm_sha1msg2_epu32(w[(G + 1) % 4], w[G % 4]);
    if constexpr (G >= 1 && G <= 16)
        w[(G + 3) % 4] = _mm_sha1msg1_epu32(w[(G + 3) % 4], w[G % 4]);
    if constexpr (G >= 2 && G <= 17)
        w[(G + 2) % 4] = _mm_xor_si128(w[(G + 2) % 4], w[G % 4]);
}

template <size_t... G>
ORRIN_SHA_INLINE void sha1Rounds(__m128i& abcd, __m128i& e0, __m128i& e1, __m128i (&w)[4], std::index_sequence<G...>)
{
    (sha1Group<G>(abcd, e0, e1, w), ...);
}

alignas(16) const uint32_t K256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// One group of four SHA-256 rounds (two sha256rnds2 over the state halves
// ABEF and CDGH) with the schedule two groups ahead: msg2 completes the next
// group from this one, msg1 starts the group three ahead.
template <int G>
ORRIN_SHA_INLINE void sha256Group(__m128i& abef, __m128i& cdgh, __m128i (&w)[4])
{
    const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(K256) + G);
    const __m128i msg = _mm_add_epi32(w[G % 4], k);
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, msg);
    if constexpr (G >= 3 && G <= 14) {
        w[(G + 1) % 4] = _mm_add_epi32(w[(G + 1) % 4], _mm_alignr_epi8(w[G % 4], w[(G + 3) % 4], 4));
        w[(G + 1) % 4] = _mm_sha256msg2_epu32(w[(G + 1) % 4], w[G % 4]);
    }
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(msg, 0x0E));
    if constexpr (G >= 1 && G <= 12)
        w[(G + 3) % 4] = _mm_sha256msg1_epu32(w[(G + 3) % 4], w[G % 4]);
}

template <size_t... G>
ORRIN_SHA_INLINE void sha256Rounds(__m128i& abef, __m128i& cdgh, __m128i (&w)[4], std::index_sequence<G...>)
{
    (sha256Group<G>(abef, cdgh, w), ...);
}

#endif

} // namespace

bool ShaExtensions::supported()
{
#if ORRIN_SHA_EXTENSIONS
    static const bool present = detect();
    return present;
#else
    return false;
#endif
}

bool ShaExtensions::enabled()
{
    return supported() && !switchedOff.load(std::memory_order_relaxed);
}

void ShaExtensions::setEnabled(bool on)
{
    switchedOff.store(!on, std::memory_order_relaxed);
}

#if ORRIN_SHA_EXTENSIONS

ORRIN_SHA_TARGET void ShaExtensions::sha1Blocks(uint32_t state[5], const uint8_t* data, size_t blocks)
{
    // Big-endian words of the message, first word in the top lane.
    const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; blocks != 0; --blocks, data += 64) {
        const __m128i abcdSaved = abcd;
        const __m128i eSaved = e0;
        __m128i e1;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data) + i), reverse);
        sha1Rounds(abcd, e0, e1, w, std::make_index_sequence<20>());
        e0 = _mm_sha1nexte_epu32(e0, eSaved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

ORRIN_SHA_TARGET void ShaExtensions::sha256Blocks(uint32_t state[8], const uint8_t* data, size_t blocks)
{
    // Big-endian words, first word in the low lane.
    const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // The round instructions want the state as the halves ABEF and CDGH.
    const __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state) + 1), 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; blocks != 0; --blocks, data += 64) {
        const __m128i abefSaved = abef;
        const __m128i cdghSaved = cdgh;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data) + i), swap);
        sha256Rounds(abef, cdgh, w, std::make_index_sequence<16>());
        abef = _mm_add_epi32(abef, abefSaved);
        cdgh = _mm_add_epi32(cdgh, cdghSaved);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state) + 1, _mm_alignr_epi8(dchg, feba, 8));
}

#endif

} // namespace orrin
