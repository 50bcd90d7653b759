#ifndef ORRIN_HEX_TO_BIN_H
#define ORRIN_HEX_TO_BIN_H

#include "orrin_cbytes.h"
#include "orrin_filter.h"
#include "orrin_round_buffer.h"

#include <cstdint>

namespace orrin {

// Streaming decoder of hexadecimal text (pairs of digits in either case,
// nothing between them). A digit whose partner has not arrived yet is kept
// for the next call; decoded bytes that did not fit the caller's area wait
// in an overflow buffer. Any other byte, spaces and line ends included, and
// an odd number of digits at finish raise ErrorCode::MALFORMED_DATA "Invalid HEX string.";
// the decoder is then restarted with init().
class HexToBin : public Filter {
public:
    HexToBin();

    void init() override;

    // Decodes text into out in 4096-byte pieces; returns the count of text
    // bytes consumed: all of it, unless *stop (may be null) was raised when
    // a piece was written, which ends the conversion there.
    uint32_t convert(Ostream& out, const cbytes& text, bool* stop);

    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                uint32_t* inUsed) override;
    // Consumes the whole input.
    void update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed) override;
    // Reads at most min(outLen, 4096) text bytes.
    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in) override;
    bool finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed) override;
    void finish(Ostream& out) override;

private:
    // Hands out overflow bytes, then decodes text into the rest of the area,
    // the excess going to the overflow buffer. Returns the bytes placed.
    uint32_t decodeInto(uint8_t* out, uint32_t outLen, const uint8_t* in, uint32_t inLen, uint32_t* inUsed,
                        bool stopWhenFull);
    void checkComplete() const;

    RoundBuffer overflow;
    uint8_t pending;
};

} // namespace orrin

#endif
