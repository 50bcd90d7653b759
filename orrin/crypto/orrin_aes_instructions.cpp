/*
 * Runs single AES blocks with the processor's AES instructions when the build enables them, and
 * reports whether they may be used. supported() probes the CPU once and caches the answer, and
 * enabled() also honours a process-wide switch that setEnabled() flips. The block functions take
 * an already expanded schedule of 4*(rounds+1) words. encryptBlock needs the plain encryption
 * schedule. The decrypt functions need a schedule whose inner keys have been passed through
 * InvMixColumns, the form aesdec works with.
 */
#include "orrin_aes_instructions.h"

#include <atomic>

#if ORRIN_AES_INSTRUCTIONS
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace orrin {

namespace {

// Stored inverted, so the zero-initialised default leaves the instructions on. Relaxed ordering is
// used because no other data is published along with this flag.
std::atomic<bool> switchedOff{false};

#if ORRIN_AES_INSTRUCTIONS

bool detect()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // CPUID leaf 1 holds the AES and SSE2 feature bits. If the leaf cannot be read, the
    // instructions count as absent.
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    return (c & bit_AES) != 0 && (d & bit_SSE2) != 0;
}

// Lets only these functions use the AES and SSE2 intrinsics, without building the whole file for
// those instruction sets.
#define ORRIN_AES_TARGET __attribute__((target("aes,sse2")))

ORRIN_AES_TARGET inline __m128i loadKey(const uint32_t* roundKeys, uint32_t index)
{
    // Round key `index` starts 4*index words in. Unaligned loads put no alignment demand on the
    // key array.
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(roundKeys + 4 * index));
}

#endif

} // namespace

bool AesInstructions::supported()
{
#if ORRIN_AES_INSTRUCTIONS
    // A function-local static, so detection runs once, on the first call, with thread-safe
    // initialisation.
    static const bool present = detect();
    return present;
#else
    return false;
#endif
}

bool AesInstructions::enabled()
{
    return supported() && !switchedOff.load(std::memory_order_relaxed);
}

void AesInstructions::setEnabled(bool on)
{
    switchedOff.store(!on, std::memory_order_relaxed);
}

#if ORRIN_AES_INSTRUCTIONS

ORRIN_AES_TARGET void AesInstructions::encryptBlock(const uint32_t* roundKeys, uint32_t rounds, uint8_t* out,
                                                    const uint8_t* in)
{
    __m128i state = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), loadKey(roundKeys, 0));
    // With rounds = 10 this makes nine aesenc steps using keys 1 to 9, and then aesenclast applies
    // key 10.
    for (uint32_t r = 1; r < rounds; ++r)
        state = _mm_aesenc_si128(state, loadKey(roundKeys, r));
    state = _mm_aesenclast_si128(state, loadKey(roundKeys, rounds));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), state);
}

ORRIN_AES_TARGET void AesInstructions::decryptBlock(const uint32_t* roundKeys, uint32_t rounds, uint8_t* out,
                                                    const uint8_t* in)
{
    __m128i state = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), loadKey(roundKeys, rounds));
    // Decryption walks the schedule backwards: it whitens with key `rounds`, applies the inner
    // keys from rounds-1 down to 1, and finishes with key 0.
    for (uint32_t r = rounds - 1; r > 0; --r)
        state = _mm_aesdec_si128(state, loadKey(roundKeys, r));
    state = _mm_aesdeclast_si128(state, loadKey(roundKeys, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), state);
}

ORRIN_AES_TARGET void AesInstructions::decryptBlocks(const uint32_t* roundKeys, uint32_t rounds, uint8_t* out,
                                                     const uint8_t* in, uint32_t count)
{
    uint32_t i = 0;
    // Four blocks are interleaved per pass so their independent aesdec steps can overlap. With
    // count = 10 this makes two passes of four, and the trailing loop handles the last two blocks
    // singly.
    for (; i + 4 <= count; i += 4) {
        const __m128i* src = reinterpret_cast<const __m128i*>(in + 16 * i);
        const __m128i first = loadKey(roundKeys, rounds);
        __m128i s0 = _mm_xor_si128(_mm_loadu_si128(src), first);
        __m128i s1 = _mm_xor_si128(_mm_loadu_si128(src + 1), first);
        __m128i s2 = _mm_xor_si128(_mm_loadu_si128(src + 2), first);
        __m128i s3 = _mm_xor_si128(_mm_loadu_si128(src + 3), first);
        for (uint32_t r = rounds - 1; r > 0; --r) {
            const __m128i k = loadKey(roundKeys, r);
            s0 = _mm_aesdec_si128(s0, k);
            s1 = _mm_aesdec_si128(s1, k);
            s2 = _mm_aesdec_si128(s2, k);
            s3 = _mm_aesdec_si128(s3, k);
        }
        const __m128i last = loadKey(roundKeys, 0);
        __m128i* dst = reinterpret_cast<__m128i*>(out + 16 * i);
        _mm_storeu_si128(dst, _mm_aesdeclast_si128(s0, last));
        _mm_storeu_si128(dst + 1, _mm_aesdeclast_si128(s1, last));
        _mm_storeu_si128(dst + 2, _mm_aesdeclast_si128(s2, last));
        _mm_storeu_si128(dst + 3, _mm_aesdeclast_si128(s3, last));
    }
    for (; i < count; ++i)
        decryptBlock(roundKeys, rounds, out + 16 * i, in + 16 * i);
}

#endif

} // namespace orrin
