/*
 * Runs a block cipher in CBC mode over whole blocks. chain holds the previous ciphertext block,
 * starting as the IV that init copies in, and each encrypt or decrypt call continues from it, so a
 * message can be split across calls at block boundaries. init needs a cipher whose block size is 1
 * to MAX_BLOCK and equal to the IV length. A trailing partial block is ignored, and the return
 * value counts only the bytes processed.
 */
#include "orrin_cbc_block_operation.h"

#include "orrin_system.h"

#include <cstring>
#include <string.h>

namespace orrin {

namespace {

// target ^= source over n bytes, eight at a time where it can.
inline void xorInto(uint8_t* target, const uint8_t* source, uint32_t n)
{
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t a;
        uint64_t b;
        memcpy(&a, target + k, 8);
        memcpy(&b, source + k, 8);
        a ^= b;
        memcpy(target + k, &a, 8);
    }
    for (; k < n; ++k)
        target[k] ^= source[k];
}

} // namespace

// ivLength starts at MAX_BLOCK, so without setIv init accepts only a cipher of that block size.
CbcBlockOperation::CbcBlockOperation() : chain{}, iv{}, ivLength(MAX_BLOCK), blockLength(0)
{
}

CbcBlockOperation::~CbcBlockOperation()
{
    explicit_bzero(chain, sizeof chain);
    explicit_bzero(iv, sizeof iv);
}

void CbcBlockOperation::setAlgorithm(BlockCipherPtr newCipher)
{
    if (newCipher.isNull()) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Encryption algorithm is required.");
    }
    cipher = newCipher;
}

BlockCipherPtr CbcBlockOperation::getAlgorithm()
{
    if (cipher.isNull()) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Encryption algorithm is not found.");
    }
    return cipher;
}

void CbcBlockOperation::setIv(const uint8_t* newIv, uint32_t length)
{
    if (newIv == nullptr && length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    if (length > MAX_BLOCK) {
        ORRIN_RAISE(ErrorCode::UNSUPPORTED, "Initial vector size too large.");
    }
    if (length != 0) {
        memmove(iv, newIv, length);
    }
    ivLength = length;
}

void CbcBlockOperation::setIv(const cbytes& newIv)
{
    setIv(newIv.data, newIv.length);
}

// The returned view points into iv and reflects it only until the next setIv.
const cbytes& CbcBlockOperation::getIv()
{
    ivView = cbytes(iv, ivLength);
    return ivView;
}

void CbcBlockOperation::init()
{
    if (cipher.isNull()) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Encryption algorithm is required.");
    }
    const uint32_t length = cipher->getBlockSize();
    if (length == 0) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Invalid block size.");
    }
    if (length > MAX_BLOCK) {
        ORRIN_RAISE(ErrorCode::UNSUPPORTED, "Block size too large.");
    }
    if (length != ivLength) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Iv and block size are contradictory. iv = %d, block size = %d.",
                     int(ivLength), int(length));
    }
    // blockLength stays 0 while the cipher initialises, so if cipher->init raises, checkRun
    // refuses all later runs until an init succeeds.
    blockLength = 0;
    cipher->init();
    memcpy(chain, iv, length);
    blockLength = length;
}

void CbcBlockOperation::checkRun(const uint8_t* out, const uint8_t* in, uint32_t length) const
{
    if (out == nullptr || (in == nullptr && length != 0)) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    if (cipher.isNull()) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    }
    if (blockLength == 0) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Invalid block size.");
    }
}

uint32_t CbcBlockOperation::encrypt(uint8_t* out, const uint8_t* in, uint32_t length)
{
    checkRun(out, in, length);
    BlockCipher& blocks = *cipher;
    const uint32_t n = blockLength;
    // Only whole blocks count: length 20 with 8-byte blocks processes and returns 16.
    const uint32_t total = length - length % n;
    for (uint32_t done = 0; done < total; done += n) {
        // The plaintext block is XORed into the previous ciphertext block and encrypted in place,
        // which leaves chain ready for the next block.
        xorInto(chain, in + done, n);
        blocks.encrypt(chain, chain);
        memcpy(out + done, chain, n);
    }
    return total;
}

uint32_t CbcBlockOperation::decrypt(uint8_t* out, const uint8_t* in, uint32_t length)
{
    checkRun(out, in, length);
    const uint32_t n = blockLength;
    const uint32_t total = length - length % n;
    if (total == 0) {
        return 0;
    }
    // All blocks at once, then each XORed with the ciphertext block before it.
    cipher->decryptBlocks(out, in, total / n);
    xorInto(out, chain, n);
    for (uint32_t done = n; done < total; done += n)
        xorInto(out + done, in + done - n, n);
    // The last ciphertext block becomes the chain for the next call.
    memcpy(chain, in + total - n, n);
    return total;
}

} // namespace orrin
