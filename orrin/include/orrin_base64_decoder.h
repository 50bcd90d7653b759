#ifndef ORRIN_BASE64_DECODER_H
#define ORRIN_BASE64_DECODER_H

#include "orrin_char_bmp.h"
#include "orrin_filter.h"

#include <cstdint>

namespace orrin {

// Streaming base64 decoder (standard alphabet, '=' padding, CR and LF
// ignored). It carries an incomplete group of characters and up to three
// decoded bytes that did not fit the caller's area from call to call, so
// any split of the text and any output area (down to one byte) give the
// same bytes. Padding ends the encoded data: whatever follows it is
// consumed and ignored until init(). finish() completes a trailing group
// that lacks its padding. A byte outside the alphabet, '=', CR and LF
// raises ErrorCode::MALFORMED_DATA "Invalid BASE64 charactor = %c(0x%x)."; the decoder is then
// restarted with init().
class Base64Decoder : public Filter {
public:
    Base64Decoder();

    void init() override;
    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                uint32_t* inUsed) override;
    // Decodes rounds of the input into the stream until at most 3
    // characters remain; those are reported unconsumed and taken into the
    // held group by the next call (callers loop until all is consumed).
    void update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed) override;
    // Reads about 4 characters per 3 bytes of room (at most 4096); with less
    // than 3 bytes of room the characters of one group, so that even a
    // 1-byte area makes progress.
    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in) override;
    bool finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed) override;
    void finish(Ostream& out) override;

private:
    // Takes characters of the input into the held group until it has 4
    // (skip-set bytes are consumed and dropped); decodes it when complete.
    // Returns the count consumed.
    uint32_t fillGroup(const uint8_t* in, uint32_t inLen);
    // Decodes the held group (complete, or completed with '=' at finish)
    // into the held bytes.
    void decodeGroup();
    // Moves held bytes to out; returns the count.
    uint32_t handOut(uint8_t* out, uint32_t outLen);

    uint8_t group[4];
    uint32_t groupLength;
    uint8_t held[3];
    uint32_t heldStart;
    uint32_t heldLength;
    CharBmp skip;
    bool ended;
};

} // namespace orrin

#endif
