#ifndef ORRIN_BASE64_UTIL_H
#define ORRIN_BASE64_UTIL_H

#include <cstdint>

namespace orrin {

// The standard base64 alphabet (RFC 4648 section 4) and its block decoder.
class Base64Util {
public:
    // The 64 alphabet characters by value.
    static const char ENCODE_MAP[64];
    // Each alphabet character's 6-bit value, '=' 0, every other byte 0xFF.
    static const uint8_t DECODE_MAP[256];

    // How a block decode ended.
    enum RESULT : uint32_t {
        // The input or the output room was used up.
        RESULT_DONE = 0,
        // A padding group ended the encoded data with input left after it.
        RESULT_ENDED = 1,
        // A padding group ended the encoded data exactly at the end of the input.
        RESULT_ENDED_AT_END = 2,
    };

    // Decodes whole groups of 4 characters into whole triples of output
    // (outLen is used rounded down to a multiple of 3; below 3 nothing
    // happens). Bytes of the 256-bit skip set (null: none) are passed over
    // inside groups. A '=' completes its group early (2 characters give 1
    // byte, 3 give 2, fewer nothing), takes the '=' that directly follow up
    // to the group's size, and ends decoding. A group the input does not
    // complete is left unconsumed. Returns true when the input or the room
    // was used up, false when padding ended the data with input left over.
    // A byte outside the alphabet, '=' and the skip set raises ErrorCode::MALFORMED_DATA
    // "Invalid BASE64 charactor = %c(0x%x).", the counts then reporting the
    // groups before it. Null areas with non-zero lengths or null counts
    // raise ErrorCode::ARGUMENT_REQUIRED.
    static bool decode(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                       uint32_t* inUsed, const uint32_t* skip);

    // The same, telling also whether padding ended the data at the very end
    // of the input (which the bool form reports as true, like a plain end).
    static RESULT decodeBlock(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                              uint32_t* inUsed, const uint32_t* skip);
};

} // namespace orrin

#endif
