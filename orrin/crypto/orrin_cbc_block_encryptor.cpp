/*
 * Encrypts a CBC stream through a CbcBlockOperation, passing whole blocks straight to the output
 * where room allows and otherwise staging them in one buffer. Plaintext fills the first half of
 * the area, is encrypted into the second half and drains from there. innerFinish pads the staged
 * remainder once, encrypts it and may be called repeatedly until the last ciphertext has been
 * drained.
 */
#include "orrin_cbc_block_encryptor.h"

#include "orrin_block_cipher_util.h"

namespace orrin {

CbcBlockEncryptor::CbcBlockEncryptor(CbcBlockOperationPtr newOperation)
    : CbcBlockFilter(newOperation), lastBlockFormed(false)
{
}

CbcBlockEncryptor::~CbcBlockEncryptor() = default;

void CbcBlockEncryptor::resetStages()
{
    stage.startFilling(area, blockLength);
    lastBlockFormed = false;
}

void CbcBlockEncryptor::encryptStage()
{
    operation->encrypt(area + AREA_HALF, area, blockLength);
    stage.startDraining(area + AREA_HALF, blockLength, blockLength);
}

void CbcBlockEncryptor::innerUpdate(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in,
                                    uint32_t inLen, uint32_t* inUsed)
{
    checkUpdate(out, outLen, outUsed, in, inLen, inUsed);
    *outUsed = 0;
    *inUsed = 0;
    if (outLen == 0) {
        return;
    }
    uint32_t written = 0;
    uint32_t consumed = 0;
    for (;;) {
        if (stage.mode == BlockBuffer::DRAINING) {
            written += stage.drain(out + written, outLen - written);
            if (stage.isEmpty()) {
                stage.startFilling(area, blockLength);
            }
        } else if (stage.isEmpty() && inLen - consumed >= blockLength && outLen - written >= blockLength) {
            const uint32_t room = outLen - written;
            const uint32_t left = inLen - consumed;
            // The operation handles only whole blocks and returns the bytes done: 20 bytes left
            // with 16 bytes of room and 8-byte blocks encrypt 16.
            const uint32_t done = operation->encrypt(out + written, in + consumed, left < room ? left : room);
            written += done;
            consumed += done;
        } else {
            // Taken for a partial block or when output room is under one block; a filled stage is
            // encrypted at once and drained on the next pass.
            consumed += stage.fill(in + consumed, inLen - consumed);
            if (stage.isFull()) {
                encryptStage();
            }
            // Stops once input runs out, even if ciphertext is waiting in the stage; the next
            // update or finish drains it.
            if (consumed == inLen) {
                break;
            }
            continue;
        }
        if (written == outLen || consumed == inLen) {
            break;
        }
    }
    *outUsed = written;
    *inUsed = consumed;
}

bool CbcBlockEncryptor::formLastBlock(uint8_t* out, uint32_t outLen, uint32_t* written)
{
    if (stage.mode == BlockBuffer::DRAINING) {
        *written += stage.drain(out, outLen);
        if (!stage.isEmpty()) {
            return false;
        }
        stage.startFilling(area, blockLength);
    }
    const uint32_t held = stage.count();
    if ((paddingFlags & ZERO_PADDING) != 0) {
        // Zero padding with no leftover bytes adds no block, while RFC 1423 padding always adds
        // one, a full pad block when held is 0.
        if (held == 0) {
            stage.startDraining(area + AREA_HALF, blockLength, 0);
            return true;
        }
        BlockCipherUtil::makePaddingBlock(area, held, blockLength, 0);
    } else {
        BlockCipherUtil::makeRfc1423PaddingBlock(area, held, blockLength);
    }
    encryptStage();
    return true;
}

bool CbcBlockEncryptor::innerFinish(uint8_t* out, uint32_t outLen, uint32_t* outUsed)
{
    checkFinish(out, outLen, outUsed);
    *outUsed = 0;
    if ((state & STATE_FINISHED) != 0) {
        return true;
    }
    state |= STATE_FINISHING;
    uint32_t written = 0;
    // lastBlockFormed stops the padding from being added twice when finish is repeated for lack of
    // output room.
    if (!lastBlockFormed) {
        if (!formLastBlock(out, outLen, &written)) {
            *outUsed = written;
            return false;
        }
        lastBlockFormed = true;
    }
    written += stage.drain(out + written, outLen - written);
    *outUsed = written;
    if (!stage.isEmpty()) {
        return false;
    }
    state |= STATE_FINISHED;
    return true;
}

} // namespace orrin
