/*
 * Shared helpers for the block ciphers and CBC filters: little-endian conversion between words and
 * bytes, fill-byte and RFC 1423 padding, a padding check that looks at every byte of the block,
 * and key storage that wipes the unused rest of the destination.
 */
#include "orrin_block_cipher_util.h"

#include "orrin_const_time_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

uint32_t BlockCipherUtil::wordsToBytes(uint8_t* out, const uint32_t* words, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        out[4 * i] = uint8_t(w);
        out[4 * i + 1] = uint8_t(w >> 8);
        out[4 * i + 2] = uint8_t(w >> 16);
        out[4 * i + 3] = uint8_t(w >> 24);
    }
    return 4 * count;
}

uint32_t BlockCipherUtil::bytesToWords(uint32_t* out, const uint8_t* bytes, uint32_t count)
{
    // A trailing partial word keeps zero high bytes: 6 bytes give 2 words, and the second holds
    // bytes 4 and 5 in its low 16 bits.
    const uint32_t words = (count + 3) / 4;
    for (uint32_t i = 0; i < words; ++i) {
        uint32_t w = 0;
        for (uint32_t k = 0; k < 4 && 4 * i + k < count; ++k) {
            w |= uint32_t(bytes[4 * i + k]) << (8 * k);
        }
        out[i] = w;
    }
    return words;
}

void BlockCipherUtil::checkPaddingArguments(const uint8_t* block, uint32_t blockSize)
{
    if (block == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    if (blockSize == 0) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Block size is zero.");
    }
    // A size of at most 255 lets each pad count fit in one byte.
    if (blockSize > 255) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Block size too large.");
    }
}

void BlockCipherUtil::makePaddingBlock(uint8_t* block, uint32_t dataLength, uint32_t blockSize, uint8_t fill)
{
    checkPaddingArguments(block, blockSize);
    // The block must already hold the held data bytes at its start; when dataLength is a multiple
    // of blockSize, held is 0 and the whole block is fill.
    const uint32_t held = dataLength % blockSize;
    memset(block + held, fill, blockSize - held);
}

void BlockCipherUtil::makeRfc1423PaddingBlock(uint8_t* block, uint32_t dataLength, uint32_t blockSize)
{
    checkPaddingArguments(block, blockSize);
    const uint32_t held = dataLength % blockSize;
    // With blockSize 8 and dataLength 13, held is 5 and three bytes of value 3 follow; with
    // dataLength 16 the block becomes eight bytes of 8.
    memset(block + held, int(blockSize - held), blockSize - held);
}

uint32_t BlockCipherUtil::checkRfc1423PaddingBlock(const uint8_t* block, uint32_t blockSize)
{
    checkPaddingArguments(block, blockSize);
    // Worked case: blockSize 8 with a last byte of 3 gives dataLength 5, bytes 5 to 7 must each
    // equal 3, and 5 is returned.
    const uint32_t pad = block[blockSize - 1];
    // Bad when pad is 0 or above blockSize, or when a byte of the last pad
    // bytes differs from pad; every byte of the block is looked at.
    const uint32_t beyondBlock = ConstTimeUtil::maskIfLess(blockSize, pad);
    uint32_t bad = ConstTimeUtil::maskIfZero(pad) | beyondBlock;
    // A pad beyond the block is already bad; the loop still needs a length
    // inside the block to compare with.
    const uint32_t dataLength = ConstTimeUtil::select(beyondBlock, 0, blockSize - pad);
    for (uint32_t i = 0; i < blockSize; ++i) {
        const uint32_t inPad = ~ConstTimeUtil::maskIfLess(i, dataLength);
        bad |= inPad & (uint32_t(block[i]) ^ pad);
    }
    if (bad != 0) {
        raiseInvalidPadding();
    }
    return dataLength;
}

void BlockCipherUtil::raiseInvalidPadding()
{
    ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid block padding.");
}

void BlockCipherUtil::storeKey(uint8_t* dest, uint32_t capacity, const uint8_t* key, uint32_t length)
{
    if (key == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    if (length == 0 || length > capacity) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid key length : specified = %d", int(length));
    }
    // memmove allows key and dest to overlap, and zeroing the rest of the capacity leaves no byte
    // of a longer earlier key.
    memmove(dest, key, length);
    explicit_bzero(dest + length, capacity - length);
}

} // namespace orrin
