#ifndef ORRIN_CIPHER_TRAITS_UTIL_H
#define ORRIN_CIPHER_TRAITS_UTIL_H

#include "orrin_alg_id.h"

#include <cstdint>

namespace orrin {

// Block length and key length of the symmetric ciphers and password-based
// schemes, by algorithm identifier. Stateless.
class CipherTraitsUtil {
public:
    // One row: algorithm number, block length in bytes, key length in bits;
    // -1 where the value is not fixed (taken from the parameters, or
    // variable).
    struct Traits {
        int32_t alg;
        int32_t blockBytes;
        int32_t keyBits;
    };

    static constexpr uint32_t TRAITS_SIZE = 34;
    // Searched from the first row to the last.
    static const Traits TRAITS[TRAITS_SIZE];

    // True when the algorithm has a row with a block length other than -1
    // (so RC4 and "none", with 0, count).
    static bool hasBlockLength(const AlgId& alg);

    // RC5 (both forms): the block size of the identifier's parameters / 8;
    // otherwise the row's fixed block length. No fixed length raises
    // ErrorCode::UNSUPPORTED "Unknown block encryption algorithm: algId =
    // %d.". Errors of decoding the RC5 parameters pass through.
    static uint32_t getBlockLengthInBytes(const AlgId& alg);

    // RC2-CBC: the effective key bits of the identifier's parameters; RC5
    // (both forms): 0, the parameters carry no key length; otherwise the
    // row's key length, 0 when it is -1 or there is no row. Errors of
    // decoding the RC2 parameters pass through.
    static uint32_t getKeyLengthInBits(const AlgId& alg);

    // getKeyLengthInBits rounded up to bytes; 0 when unknown.
    static uint32_t getKeyLengthInBytesCalmly(const AlgId& alg);

    // The same; 0 raises ErrorCode::UNSUPPORTED "Unknown key length: algId =
    // %d.".
    static uint32_t getKeyLengthInBytes(const AlgId& alg);

private:
    // The algorithm's row, or null.
    static const Traits* findRow(AlgId::ALG alg);
};

} // namespace orrin

#endif
