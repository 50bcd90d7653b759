/*
 * Implements the ARC4 stream cipher. setKey stores the key and clears ready. init runs the key
 * schedule over the 256-entry permutation s. encrypt then XORs each input byte with the next
 * keystream byte, saving i and j so that the next call continues the same stream.
 */
#include "orrin_stream_cipher_arc4.h"

#include "orrin_block_cipher_util.h"
#include "orrin_system.h"

#include <cstring>
#include <string.h>

namespace orrin {

StreamCipherArc4::StreamCipherArc4() : i(0), j(0), key{}, keyLength(0), ready(false), s{}
{
}

StreamCipherArc4::~StreamCipherArc4()
{
    // explicit_bzero wipes the key and the permutation in a way the optimizer may not remove.
    explicit_bzero(key, sizeof key);
    explicit_bzero(s, sizeof s);
}

void StreamCipherArc4::setSymmetricKey(const uint8_t* newKey, uint32_t length)
{
    BlockCipherUtil::storeKey(key, sizeof key, newKey, length);
    keyLength = length;
    // A new key makes the current permutation stale, so init must run again before encrypting.
    ready = false;
}

void StreamCipherArc4::init()
{
    if (keyLength == 0) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "The symmetric key is not setted yet.");
    }
    for (uint32_t k = 0; k < 256; ++k)
        s[k] = k;
    uint32_t t = 0;
    for (uint32_t k = 0; k < 256; ++k) {
        // The key repeats over the 256 steps; with a 5-byte key, k = 7 uses key[2].
        t = (t + s[k] + key[k % keyLength]) & 0xFF;
        const uint32_t swap = s[k];
        s[k] = s[t];
        s[t] = swap;
    }
    i = 0;
    j = 0;
    ready = true;
}

uint32_t StreamCipherArc4::encrypt(uint8_t* out, const uint8_t* in, uint32_t length)
{
    if (length == 0) {
        return 0;
    }
    if (out == nullptr || in == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    if (!ready) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "The symmetric key is not setted yet.");
    }
    // Local copies of the indices let the compiler keep them in registers.
    uint32_t x = i;
    uint32_t y = j;
    for (uint32_t k = 0; k < length; ++k) {
        x = (x + 1) & 0xFF;
        const uint32_t a = s[x];
        y = (y + a) & 0xFF;
        const uint32_t b = s[y];
        s[x] = b;
        s[y] = a;
        out[k] = uint8_t(in[k] ^ s[(a + b) & 0xFF]);
    }
    i = x;
    j = y;
    return length;
}

uint32_t StreamCipherArc4::decrypt(uint8_t* out, const uint8_t* in, uint32_t length)
{
    // XOR with the same keystream restores the input, so decryption is the same operation as
    // encryption.
    return encrypt(out, in, length);
}

} // namespace orrin
