/*
 * Decrypts a CBC stream through a CbcBlockOperation, holding back the newest full ciphertext block
 * until it is known whether more input follows, so that only the last block has its padding
 * checked and removed. The area is split in two: input gathers ciphertext in the first half and
 * output drains plaintext from the second. innerUpdate decrypts a held block only once later input
 * arrives. innerFinish decrypts the final block, checks its RFC 1423 pad unless ZERO_PADDING is
 * set, and can be called again until all plaintext is out.
 */
#include "orrin_cbc_block_decryptor.h"

#include "orrin_block_cipher_util.h"

#include <cstring>
#include <string.h>

namespace orrin {

CbcBlockDecryptor::CbcBlockDecryptor(CbcBlockOperationPtr newOperation)
    : CbcBlockFilter(newOperation), lastBlockTaken(false)
{
}

CbcBlockDecryptor::~CbcBlockDecryptor() = default;

void CbcBlockDecryptor::resetStages()
{
    input.startFilling(area, blockLength);
    output.startFilling(area + AREA_HALF, blockLength);
    lastBlockTaken = false;
}

void CbcBlockDecryptor::decryptHeldBlock()
{
    operation->decrypt(area + AREA_HALF, area, blockLength);
    input.clear();
    output.startDraining(area + AREA_HALF, blockLength, blockLength);
}

void CbcBlockDecryptor::innerUpdate(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in,
                                    uint32_t inLen, uint32_t* inUsed)
{
    checkUpdate(out, outLen, outUsed, in, inLen, inUsed);
    *outUsed = 0;
    *inUsed = 0;
    // With no output room, no input is consumed either.
    if (outLen == 0) {
        return;
    }
    // A block is only known not to be the last, and so only decrypted here,
    // once at least one more input byte follows it.
    uint32_t written = 0;
    uint32_t consumed = 0;
    while (written < outLen) {
        const uint32_t left = inLen - consumed;
        if (output.mode == BlockBuffer::DRAINING) {
            written += output.drain(out + written, outLen - written);
            if (output.isEmpty()) {
                output.startFilling(area + AREA_HALF, blockLength);
            }
        } else if (input.isFull() && left != 0) {
            decryptHeldBlock();
        } else if (input.isEmpty() && left > blockLength && outLen - written >= blockLength) {
            // One byte is always left behind so the last block is never decrypted here: 17 input
            // bytes with 8-byte blocks decrypt 2 blocks, while 16 bytes decrypt only 1.
            const uint32_t blocks = (left - 1) / blockLength;
            const uint32_t roomBlocks = (outLen - written) / blockLength;
            const uint32_t length = (blocks < roomBlocks ? blocks : roomBlocks) * blockLength;
            const uint32_t done = operation->decrypt(out + written, in + consumed, length);
            written += done;
            consumed += done;
        } else if (left != 0 && !input.isFull()) {
            consumed += input.fill(in + consumed, left);
        } else {
            // Reached only once all input is consumed; a full held block then waits for more input
            // or for finish.
            break;
        }
    }
    *outUsed = written;
    *inUsed = consumed;
}

void CbcBlockDecryptor::decryptLastBlock()
{
    uint8_t* block = area + AREA_HALF;
    operation->decrypt(block, area, blockLength);
    input.clear();
    lastBlockTaken = true;
    // Zero padding cannot be told apart from data, so the whole block is output.
    if ((paddingFlags & ZERO_PADDING) != 0) {
        output.startDraining(block, blockLength, blockLength);
        return;
    }
    uint32_t dataLength = 0;
    try {
        dataLength = BlockCipherUtil::checkRfc1423PaddingBlock(block, blockLength);
    } catch (...) {
        // The rejected plaintext is wiped before the error propagates.
        explicit_bzero(block, blockLength);
        throw;
    }
    // Shifts the data bytes to the end of the block, over the pad bytes, before dataLength bytes
    // are drained; memmove handles the overlap.
    memmove(block + blockLength - dataLength, block, dataLength);
    output.startDraining(block, blockLength, dataLength);
}

bool CbcBlockDecryptor::innerFinish(uint8_t* out, uint32_t outLen, uint32_t* outUsed)
{
    checkFinish(out, outLen, outUsed);
    *outUsed = 0;
    if ((state & STATE_FINISHED) != 0) {
        return true;
    }
    state |= STATE_FINISHING;
    uint32_t written = 0;
    for (;;) {
        if (output.mode == BlockBuffer::DRAINING) {
            written += output.drain(out == nullptr ? nullptr : out + written, outLen - written);
            *outUsed = written;
            if (!output.isEmpty()) {
                // Output room ran out; a later finish call with more space resumes draining here.
                return false;
            }
            output.startFilling(area + AREA_HALF, blockLength);
        } else if (input.isEmpty()) {
            // A padded message holds at least one block, the padding's own:
            // without one, nothing here is a padded message, as with an
            // incomplete block.
            if ((paddingFlags & ZERO_PADDING) == 0 && !lastBlockTaken) {
                BlockCipherUtil::raiseInvalidPadding();
            }
            state |= STATE_FINISHED;
            return true;
        } else if (!input.isFull()) {
            // Same error as a bad pad: the caller learns nothing about which.
            explicit_bzero(area, sizeof area);
            input.clear();
            BlockCipherUtil::raiseInvalidPadding();
        } else {
            decryptLastBlock();
        }
    }
}

} // namespace orrin
