/*
 * BASE64 tables and a block decoder shared by the streaming coders. The decoder turns each group
 * of four characters into three bytes, can skip the characters marked in a bitmap, and stops at
 * the first padding character. decodeBlock tells apart three outcomes: input or room ran out,
 * padding ended the input exactly, or padding was followed by more characters. decode reduces this
 * to whether anything followed the padding.
 */
#include "orrin_base64_util.h"

#include "orrin_byte_cursor.h"
#include "orrin_char_bmp.h"
#include "orrin_system.h"

namespace orrin {

const char Base64Util::ENCODE_MAP[64] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V',
    'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r',
    's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', '/'};

#define X 0xFF
// 0xFF marks bytes outside the alphabet; '=' maps to 0, so padding adds only zero bits.
const uint8_t Base64Util::DECODE_MAP[256] = {
    X, X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  // 0x00
    X, X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  // 0x10
    X, X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  62, X,  X,  X,  63, // 0x20: '+', '/'
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, X, X, X, 0, X, X,     // 0x30: digits, '=' is 0
    X, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, // 0x40
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, X, X, X, X, X,    // 0x50
    X, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, // 0x60
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, X, X, X, X, X,    // 0x70
    X, X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X,  X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X};
#undef X

bool Base64Util::decode(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                        uint32_t* inUsed, const uint32_t* skip)
{
    // False only when characters follow the padding; those characters are left unread.
    return decodeBlock(out, outLen, outUsed, in, inLen, inUsed, skip) != RESULT_ENDED;
}

Base64Util::RESULT Base64Util::decodeBlock(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in,
                                           uint32_t inLen, uint32_t* inUsed, const uint32_t* skip)
{
    if (outUsed == nullptr || inUsed == nullptr || (out == nullptr && outLen != 0) ||
        (in == nullptr && inLen != 0)) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    *outUsed = 0;
    *inUsed = 0;
    // Output is written only in whole triples: outLen 10 allows 9 bytes, and outLen 2 allows none.
    uint32_t room = outLen - outLen % 3;
    ByteCursor cursor(in, inLen);
    uint32_t written = 0;
    while (room - written >= 3) {
        uint32_t values[4];
        uint32_t count = 0;
        uint8_t ch = 0;
        // A group cut short by the end of input is not committed: inUsed stays at the last whole
        // group, so the caller must supply those characters again.
        while (count < 4 && cursor.take(&ch)) {
            if (skip != nullptr && CharBmp::check(skip, ch)) {
                continue;
            }
            uint8_t value = DECODE_MAP[ch];
            if (value == 0xFF) {
                *outUsed = written;
                // outUsed still reports the bytes written before the bad character.
                ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid BASE64 charactor = %c(0x%x).", ch, uint32_t(ch));
            }
            if (ch == '=') {
                // Padding: the '=' directly following belong to this group,
                // as many as it still misses.
                for (uint32_t missing = 3 - count; missing != 0 && !cursor.atEnd() && cursor.peek() == '='; missing--) {
                    cursor.take(&ch);
                }
                uint32_t bits = 0;
                for (uint32_t i = 0; i < 4; i++) {
                    // Absent values count as zero. With three values, their 18 bits fill the top
                    // of 24, and two bytes come out from bits >> 16 and bits >> 8.
                    bits = (bits << 6) | (i < count ? values[i] : 0);
                }
                // One value holds too few bits for a byte and gives none; two values give 1 byte,
                // three give 2.
                uint32_t produced = count >= 2 ? count - 1 : 0;
                for (uint32_t i = 0; i < produced; i++) {
                    out[written + i] = uint8_t(bits >> (16 - 8 * i));
                }
                *outUsed = written + produced;
                *inUsed = cursor.consumed();
                // RESULT_ENDED_AT_END when the padding was the last of the input, RESULT_ENDED
                // when more characters follow it.
                return cursor.atEnd() ? RESULT_ENDED_AT_END : RESULT_ENDED;
            }
            values[count++] = value;
        }
        if (count < 4) {
            break;
        }
        uint32_t bits = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        out[written] = uint8_t(bits >> 16);
        out[written + 1] = uint8_t(bits >> 8);
        out[written + 2] = uint8_t(bits);
        written += 3;
        *outUsed = written;
        *inUsed = cursor.consumed();
    }
    // Reached when the input or the room runs out; a partial group stays unconsumed.
    return RESULT_DONE;
}

} // namespace orrin
