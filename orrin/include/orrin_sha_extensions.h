#ifndef ORRIN_SHA_EXTENSIONS_H
#define ORRIN_SHA_EXTENSIONS_H

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define ORRIN_SHA_EXTENSIONS 1
#else
#define ORRIN_SHA_EXTENSIONS 0
#endif

namespace orrin {

// The x86 SHA instruction set extensions, found at run time. The SHA-1 and
// SHA-256 hashers compress through them whenever enabled() holds and fall
// back to portable code otherwise, so a binary built once runs everywhere.
class ShaExtensions {
public:
    // Whether this processor has the SHA, SSSE3 and SSE4.1 instructions.
    static bool supported();
    // Whether the hashers use them now: supported and not switched off.
    static bool enabled();
    // Switches their use on or off for the whole process (off lets tests and
    // benchmarks reach the portable code on any machine); switching on has no
    // effect where they are not supported.
    static void setEnabled(bool on);

#if ORRIN_SHA_EXTENSIONS
    // Compress `blocks` whole 64-byte blocks at `data` into the state. Only
    // to be called when supported() holds.
    static void sha1Blocks(uint32_t state[5], const uint8_t* data, size_t blocks);
    static void sha256Blocks(uint32_t state[8], const uint8_t* data, size_t blocks);
#endif
};

} // namespace orrin

#endif
