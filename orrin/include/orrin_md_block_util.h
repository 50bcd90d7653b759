#ifndef ORRIN_MD_BLOCK_UTIL_H
#define ORRIN_MD_BLOCK_UTIL_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orrin {

// The block plumbing shared by the 64-byte-block digests (MD5, SHA-1):
// counting the message length and buffering partial blocks, so that each
// hasher only supplies its compression function.
class MdBlockUtil {
public:
    static constexpr uint32_t BLOCK_SIZE = 64;

    // Adds length bytes to the bit count (two words, low first), completes
    // the partial block held in buffer, compresses whole blocks straight
    // from data and keeps the remainder. compress(blocks, count) must
    // consume count whole blocks.
    template <class Compress>
    static void absorb(uint32_t count[2], uint8_t* buffer, const uint8_t* data, uint32_t length, Compress compress)
    {
        const uint32_t index = (count[0] >> 3) & (BLOCK_SIZE - 1);
        const uint32_t bits = length << 3;
        count[0] += bits;
        if (count[0] < bits)
            ++count[1];
        count[1] += length >> 29;

        if (index != 0) {
            const uint32_t room = BLOCK_SIZE - index;
            if (length < room) {
                memcpy(buffer + index, data, length);
                return;
            }
            memcpy(buffer + index, data, room);
            compress(buffer, 1u);
            data += room;
            length -= room;
        }
        const uint32_t whole = length / BLOCK_SIZE;
        if (whole != 0)
            compress(data, whole);
        memcpy(buffer, data + whole * BLOCK_SIZE, length % BLOCK_SIZE);
    }

    // Zeros what a hasher on this plumbing holds of a message: its chaining
    // values, bit count, buffered block and digest, so that none of it (HMAC
    // key pads, passwords, seeds) outlives the message.
    template <size_t STATE_WORDS, size_t DIGEST_SIZE>
    static void wipe(uint32_t (&state)[STATE_WORDS], uint32_t count[2], uint8_t* buffer,
                     uint8_t (&digest)[DIGEST_SIZE])
    {
        explicit_bzero(state, sizeof state);
        explicit_bzero(count, 2 * sizeof count[0]);
        explicit_bzero(buffer, BLOCK_SIZE);
        explicit_bzero(digest, sizeof digest);
    }

    // The number of padding bytes (0x80 then zeros) that brings the message
    // to 56 mod 64, where the 8-byte length goes.
    static uint32_t paddingLength(const uint32_t count[2])
    {
        const uint32_t index = (count[0] >> 3) & (BLOCK_SIZE - 1);
        return (index < 56 ? 56 : 120) - index;
    }
};

} // namespace orrin

#endif
