#ifndef ORRIN_BLOCK_CIPHER_UTIL_H
#define ORRIN_BLOCK_CIPHER_UTIL_H

#include <cstdint>

namespace orrin {

// Helpers of the block ciphers and the CBC filters: little-endian packing of
// bytes into 32-bit words, and the padding of the last block.
class BlockCipherUtil {
public:
    // Writes each word as four bytes, least significant first; returns
    // 4 * count.
    static uint32_t wordsToBytes(uint8_t* out, const uint32_t* words, uint32_t count);

    // Packs each group of four bytes into a word, least significant first; a
    // tail of one to three bytes makes one more word with zero high bytes.
    // Returns the number of words written, (count + 3) / 4.
    static uint32_t bytesToWords(uint32_t* out, const uint8_t* bytes, uint32_t count);

    // The padding routines below raise, with nothing written:
    // ErrorCode::ARGUMENT_REQUIRED for a null block, ErrorCode::INVALID_ARGUMENT
    // "Block size is zero." for 0 and "Block size too large." above 255 (a
    // pad length must fit in one byte).

    // Sets the bytes from dataLength mod blockSize to the end of the block
    // to `fill` (the whole block when the data end on a boundary).
    static void makePaddingBlock(uint8_t* block, uint32_t dataLength, uint32_t blockSize, uint8_t fill);

    // RFC 1423 padding: with r = dataLength mod blockSize, bytes r to the end
    // of the block take the value blockSize - r (a whole block of blockSize
    // when r is 0).
    static void makeRfc1423PaddingBlock(uint8_t* block, uint32_t dataLength, uint32_t blockSize);

    // Checks the RFC 1423 padding of a decrypted last block and returns the
    // number of data bytes in front of it. The check takes the same time
    // whatever the bytes hold, and every kind of bad padding raises the one
    // error ErrorCode::MALFORMED_DATA "Invalid block padding.", so a caller
    // cannot serve as a padding oracle.
    static uint32_t checkRfc1423PaddingBlock(const uint8_t* block, uint32_t blockSize);

    // The one error of a bad last block, for callers that find one before
    // the padding check (an incomplete block).
    [[noreturn]] static void raiseInvalidPadding();

    // Copies a key of 1 to capacity bytes to the front of dest and wipes the
    // rest of dest, so no byte of a longer earlier key stays behind. A null
    // key raises ErrorCode::ARGUMENT_REQUIRED, a length outside 1..capacity
    // ErrorCode::INVALID_ARGUMENT "Invalid key length : specified = %d".
    static void storeKey(uint8_t* dest, uint32_t capacity, const uint8_t* key, uint32_t length);

private:
    static void checkPaddingArguments(const uint8_t* block, uint32_t blockSize);
};

} // namespace orrin

#endif
