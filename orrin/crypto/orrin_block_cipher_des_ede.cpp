/*
 * Chains three single-key ciphers, first, second and third, into one triple cipher over 8-byte
 * blocks. The 24-byte key is split into three 8-byte keys; encryption runs encrypt, decrypt,
 * encrypt, and decryption runs the inverse steps in reverse order.
 */
#include "orrin_block_cipher_des_ede.h"

#include "orrin_system.h"

#include <string.h>

namespace orrin {

BlockCipherDesEde::BlockCipherDesEde() = default;

BlockCipherDesEde::~BlockCipherDesEde() = default;

void BlockCipherDesEde::setSymmetricKey(const uint8_t* key, uint32_t length)
{
    if (key == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    // Only the three-key form is accepted, so a 16-byte key is rejected as well.
    if (length != 24) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid key length : specified = %d, required = 24", int(length));
    }
    first.setKey(key, 8);
    second.setKey(key + 8, 8);
    third.setKey(key + 16, 8);
}

void BlockCipherDesEde::init()
{
    first.init();
    second.init();
    third.init();
}

uint32_t BlockCipherDesEde::encrypt(uint8_t* out, const uint8_t* in)
{
    // Each stage reads one half of work and writes the other, so no stage gets the same buffer as
    // both input and output.
    uint8_t work[16];
    first.encrypt(work, in);
    second.decrypt(work + 8, work);
    third.encrypt(out, work + 8);
    explicit_bzero(work, sizeof work);
    return 8;
}

uint32_t BlockCipherDesEde::decrypt(uint8_t* out, const uint8_t* in)
{
    uint8_t work[16];
    third.decrypt(work, in);
    second.encrypt(work + 8, work);
    first.decrypt(out, work + 8);
    explicit_bzero(work, sizeof work);
    return 8;
}

uint32_t BlockCipherDesEde::getBlockSize()
{
    return 8;
}

} // namespace orrin
