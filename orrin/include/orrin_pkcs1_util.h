#ifndef ORRIN_PKCS1_UTIL_H
#define ORRIN_PKCS1_UTIL_H

#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_randomizer.h"

#include <cstdint>

namespace orrin {

// The encoded blocks of PKCS#1 that RsaUtil exponentiates: block type 1
// (signatures, private-key encryption), block type 2 (public-key encryption)
// and EME-OAEP with SHA-1 and MGF1. A block is k bytes long, k being the
// modulus length. The FF and random runs of types 1 and 2 are at least eight
// bytes long, in the blocks built as in the blocks checked.
//
// Random bytes come from the system's cryptographic source
// (System::getSecureRandomizer), which is stateless, so any number of threads
// may pad at once; the forms taking a Randomizer draw from that one instead.
// A missing source raises ErrorCode::ILLEGAL_STATE "Null pointer exception.".
//
// The checks never raise for a bad block: they answer false, the same for
// every cause, and read the whole block whatever it holds, so that their
// time does not tell which byte was wrong. They take the whole block of k
// bytes, leading zeros included, as the private-key operation gave it.
class Pkcs1Util {
public:
    // 00 01, FF bytes, 00, data into the whole span (k = its length). Data
    // longer than k - 11 (fewer than eight FF bytes) raise
    // ErrorCode::ABOVE_LIMIT "No enough buffer.".
    static void createPaddingType1(bytes& out, const cbytes& data);
    // The same check, then a new block of k bytes.
    static Bytes createPaddingType1(uint32_t k, const cbytes& data);

    // 00 02, random non-zero bytes, 00, data into the whole span; a zero
    // byte drawn is redrawn until it is not zero. Data longer than k - 11
    // (fewer than eight random bytes) raise ErrorCode::ABOVE_LIMIT "Message
    // too long.".
    static void createPaddingType2(bytes& out, const cbytes& data);
    static void createPaddingType2(bytes& out, const cbytes& data, Randomizer& random);
    static Bytes createPaddingType2(uint32_t k, const cbytes& data);

    // True when the block is 00 02, at least eight non-zero bytes, 00, data;
    // *out then views the data inside the block (possibly empty). A block
    // shorter than 11 bytes is never sound. A null out raises
    // ErrorCode::ARGUMENT_REQUIRED without a message.
    static bool checkPaddingType2(cbytes* out, const cbytes& block);

    // EME-OAEP of the data under the label into the whole span (k = its
    // length): 00, masked seed (20 bytes), masked DB. k below 42 raises
    // ErrorCode::ABOVE_LIMIT "No enough buffer.", data longer than k - 42
    // ErrorCode::INVALID_ARGUMENT "Input data too long.".
    static void createPaddingTypeOaep(bytes& out, const cbytes& data, const cbytes& label);
    static void createPaddingTypeOaep(bytes& out, const cbytes& data, const cbytes& label, Randomizer& random);
    static Bytes createPaddingTypeOaep(uint32_t k, const cbytes& data, const cbytes& label);

    // Decodes an OAEP block of k = block.length bytes: Y (which must be 00),
    // masked seed and masked DB, whose label hash must be the label's and
    // whose zero run must end in 01. *ok tells whether the block was sound;
    // the result is the data (secure Bytes), empty when it was not. k below
    // 42 answers false at once. A null ok raises
    // ErrorCode::ARGUMENT_REQUIRED without a message.
    static Bytes checkPaddingTypeOaep(bool* ok, const cbytes& block, const cbytes& label);

    // Writes MGF1 with SHA-1 of the seed over the whole span (its former
    // content does not matter).
    static void createMgf1Mask(bytes& mask, const cbytes& seed);
};

} // namespace orrin

#endif
