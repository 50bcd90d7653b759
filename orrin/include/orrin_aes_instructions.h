#ifndef ORRIN_AES_INSTRUCTIONS_H
#define ORRIN_AES_INSTRUCTIONS_H

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define ORRIN_AES_INSTRUCTIONS 1
#else
#define ORRIN_AES_INSTRUCTIONS 0
#endif

namespace orrin {

// The x86 AES instructions, found at run time. The Rijndael cipher uses them
// for 16-byte blocks whenever enabled() holds at its init, and its portable
// tables otherwise.
class AesInstructions {
public:
    // Whether this processor has the AES and SSE2 instructions.
    static bool supported();
    // Whether ciphers initialised now use them: supported and not switched off.
    static bool enabled();
    // Switches their use on or off for ciphers initialised afterwards (off
    // lets tests and benchmarks reach the portable code on any machine).
    static void setEnabled(bool on);

#if ORRIN_AES_INSTRUCTIONS
    // One 16-byte block through `rounds` rounds. The rounds + 1 round keys
    // lie in memory in the standard byte order, in the order of encryption;
    // decryption takes those of the equivalent inverse cipher (InvMixColumns
    // applied to keys 1 to rounds - 1) and uses them from the last down.
    // Only to be called when supported() holds.
    static void encryptBlock(const uint32_t* roundKeys, uint32_t rounds, uint8_t* out, const uint8_t* in);
    static void decryptBlock(const uint32_t* roundKeys, uint32_t rounds, uint8_t* out, const uint8_t* in);
    // `count` consecutive blocks, four at a time through the pipeline.
    static void decryptBlocks(const uint32_t* roundKeys, uint32_t rounds, uint8_t* out, const uint8_t* in,
                              uint32_t count);
#endif
};

} // namespace orrin

#endif
