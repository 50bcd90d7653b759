#ifndef ORRIN_BIN_TO_HEX_H
#define ORRIN_BIN_TO_HEX_H

#include "orrin_filter.h"
#include "orrin_round_buffer.h"

#include <cstdint>
#include <vector>

namespace orrin {

// Streaming hexadecimal encoder: each input byte is written as a copy of
// a character format whose "%x" slots take the byte's two lower-case
// digits and "%X" slots its two upper-case digits ("%%" is a '%'). The
// default "%x" gives two lower-case digits per byte and nothing between.
// A copy that does not fit the caller's area is completed in the next call.
class BinToHex : public Filter {
public:
    BinToHex();

    // Sets the character format. Null raises ErrorCode::ARGUMENT_REQUIRED; '%' before any other
    // character raises ErrorCode::INVALID_ARGUMENT "Invalid format: '%s'", a format without a
    // hex slot ErrorCode::INVALID_ARGUMENT "Hex format required."; the previous format then stays.
    BinToHex& setCharFormat(const char* format);

    void init() override;
    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                uint32_t* inUsed) override;
    // Consumes the whole input.
    void update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed) override;
    // Reads up to 4096 bytes when none are buffered, then converts.
    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in) override;
    bool finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed) override;
    void finish(Ostream& out) override;

private:
    // One template character: a literal, or one digit of the byte.
    enum KIND : uint8_t { LITERAL, HIGH_LOWER, LOW_LOWER, HIGH_UPPER, LOW_UPPER };
    struct Cell {
        KIND kind;
        char literal;
    };

    // Writes the rest of the partial copy, then whole copies of the input
    // bytes; a byte whose copy does not fit is started and kept partial.
    // Returns the bytes written; *inUsed counts the input bytes taken.
    uint32_t convert(uint8_t* out, uint32_t outLen, const uint8_t* in, uint32_t inLen, uint32_t* inUsed);
    // Converts what was read from a stream first, then the caller's input.
    uint32_t convertAll(uint8_t* out, uint32_t outLen, const uint8_t* in, uint32_t inLen, uint32_t* inUsed);
    bool isDrained() const { return partialPosition == 0 && input.isEmpty(); }

    RoundBuffer input;
    std::vector<Cell> cells;
    // Inside the copy of `partialByte`: the next cell to write (0: none).
    uint32_t partialPosition;
    uint8_t partialByte;
};

} // namespace orrin

#endif
