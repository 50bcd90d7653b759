#ifndef ORRIN_SPKI_UTIL_H
#define ORRIN_SPKI_UTIL_H

#include "orrin_string.h"
#include "orrin_subject_public_key_info.h"

#include <cstdint>

namespace orrin {

// The size and the one-line description of a public key.
class SpkiUtil {
public:
    // The key size in whole bytes times 8: the magnitude of the RSA modulus
    // or of the DSA or Diffie-Hellman public value (so a 2041-bit modulus
    // counts 2048, and a public value with leading zero octets counts fewer
    // bits than its prime); for another algorithm, the key octets rounded
    // down to a multiple of 16. A key that does not decode raises its
    // structure's decoding error.
    static uint32_t getKeyBits(const SubjectPublicKeyInfo& spki);

    // "RSA 2048 bits", "DSA ...", "X942 DH ...", "PKCS DH ..."; another
    // algorithm gives its table name (or "unknown") and the size with a
    // question mark, "unknown 128 bits?". Only the size is shown, never key
    // material. Errors as getKeyBits.
    static String describeKey(const SubjectPublicKeyInfo& spki);

private:
    struct KeyName {
        AlgId::ALG alg;
        const char* name;
    };
    // The algorithms described by their own name; ends with a null name.
    static const KeyName KEY_NAMES[5];
};

} // namespace orrin

#endif
