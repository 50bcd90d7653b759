#ifndef VEXAL_TESTS_CRYPTO_RC5_RFC2040_VECTORS_H
#define VEXAL_TESTS_CRYPTO_RC5_RFC2040_VECTORS_H

// No RC5 in the OpenSSL or python here: RFC 2040's own test vectors judge
// the cipher and its CBC mode.

#include <cstdint>

namespace crypto_test {

// The single-block RC5-CBC vectors of RFC 2040 (RC5-32 with 0 to 16 rounds,
// keys of 1 to 16 bytes, zero and non-zero IVs).
struct Rfc2040Vector {
    uint32_t rounds;
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipher;
};
const Rfc2040Vector RFC2040_CBC_VECTORS[] = {
    {0, "00", "0000000000000000", "0000000000000000", "7a7bba4d79111d1e"},
    {0, "00", "0000000000000000", "ffffffffffffffff", "797bba4d78111d1e"},
    {0, "00", "0000000000000001", "0000000000000000", "7a7bba4d79111d1f"},
    {0, "00", "0000000000000000", "0000000000000001", "7a7bba4d79111d1f"},
    {0, "00", "0102030405060708", "1020304050607080", "8b9ded91ce7794a6"},
    {1, "11", "0000000000000000", "0000000000000000", "2f759fe7ad86a378"},
    {2, "00", "0000000000000000", "0000000000000000", "dca2694bf40e0788"},
    {2, "00000000", "0000000000000000", "0000000000000000", "dca2694bf40e0788"},
    {8, "00", "0000000000000000", "0000000000000000", "dcfe098577eca5ff"},
    {8, "00", "0102030405060708", "1020304050607080", "9646fb77638f9ca8"},
    {12, "00", "0102030405060708", "1020304050607080", "b2b3209db6594da4"},
    {16, "00", "0102030405060708", "1020304050607080", "545f7f32a5fc3836"},
    {8, "01020304", "0000000000000000", "ffffffffffffffff", "8285e7c1b5bc7402"},
    {12, "01020304", "0000000000000000", "ffffffffffffffff", "fc586f92f7080934"},
    {16, "01020304", "0000000000000000", "ffffffffffffffff", "cf270ef9717ff7c4"},
    {12, "0102030405060708", "0000000000000000", "ffffffffffffffff", "e493f1c1bb4d6e8c"},
    {8, "0102030405060708", "0102030405060708", "1020304050607080", "5c4c041e0f217ac3"},
    {12, "0102030405060708", "0102030405060708", "1020304050607080", "921f12485373b4f7"},
    {16, "0102030405060708", "0102030405060708", "1020304050607080", "5ba0ca6bbe7f5fad"},
    {8, "01020304050607081020304050607080", "0102030405060708", "1020304050607080", "c533771cd0110e63"},
};

} // namespace crypto_test

#endif
