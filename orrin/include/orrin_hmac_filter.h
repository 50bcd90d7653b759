#ifndef ORRIN_HMAC_FILTER_H
#define ORRIN_HMAC_FILTER_H

#include "orrin_cbytes.h"
#include "orrin_hasher.h"
#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// HMAC (RFC 2104) over any hasher, itself a Hasher: usable wherever a hasher
// or an accumulator is expected. The key is brought to the hasher's block
// length (hashed first when longer); the padded keys are wiped when replaced
// or released. Usage: construct (or setParams), then per message init,
// update..., finish. Construction and setParams already start a message, so
// an update that comes before init still computes the right code.
class HmacFilter : public Hasher, private noncopyable {
public:
    // The largest hasher block length taken (SHA-384/512 have 128).
    static constexpr uint32_t MAX_BLOCK = 128;

    // As setParams.
    HmacFilter(const cbytes& key, HasherPtr hasher);
    // Wipes both padded keys.
    ~HmacFilter() override;

    // Replaces key and hasher and starts a message. An empty hasher raises
    // ErrorCode::ARGUMENT_REQUIRED "Hash function is required." (a null key
    // with a non-zero length the same code without message); a block
    // length of 0 or above MAX_BLOCK, or a digest longer than the block,
    // raises ErrorCode::UNSUPPORTED "Hash function not supported for HMAC.".
    // Errors of the hasher pass on; the key's working copy is wiped first.
    void setParams(const cbytes& key, HasherPtr hasher);

    using Hasher::finish;
    using Hasher::update;

    // Starts a message with the same key. No hasher raises
    // ErrorCode::ILLEGAL_STATE "Hash function is required.".
    void init() override;
    // No hasher raises ErrorCode::ILLEGAL_STATE "Hash function is required.";
    // after finish ErrorCode::ILLEGAL_STATE "Invalid state machine sequence.".
    void update(const uint8_t* data, uint32_t length) override;
    // Writes the code and returns its length (the hasher's digest length).
    // After finish raises ErrorCode::ILLEGAL_STATE "Invalid state machine
    // sequence."; no hasher ErrorCode::ILLEGAL_STATE "Null pointer
    // exception."; an area shorter than the code
    // ErrorCode::INDEX_OUT_OF_RANGE, with the message left open.
    uint32_t finish(uint8_t* out, uint32_t length) override;
    // The hasher's digest length; no hasher raises ErrorCode::NOT_FOUND "HMAC
    // parameters are unavailable.".
    uint32_t size() const override;
    // The hasher's block length (same error as size).
    uint32_t blockSize() const override;

private:
    Hasher& requireHasher(const char* message) const;

    HasherPtr hasher;
    uint32_t blockLength;
    uint8_t outerPad[MAX_BLOCK];
    uint8_t innerPad[MAX_BLOCK];
    bool finished;
};

} // namespace orrin

#endif
