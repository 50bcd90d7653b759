#ifndef ORRIN_CBC_BLOCK_ENCRYPTOR_H
#define ORRIN_CBC_BLOCK_ENCRYPTOR_H

#include "orrin_block_buffer.h"
#include "orrin_cbc_block_filter.h"

#include <cstdint>

namespace orrin {

// CBC encryption as a stream filter: data of any length in any pieces, the
// last block padded at finish (RFC 1423 by default: one to n bytes always
// added; with ZERO_PADDING zero bytes up to the next boundary, none on one).
// Whole blocks pass straight from the caller's input to its output when no
// partial block is pending; only remainders are staged. Usage: construct,
// init, update..., finish until true; init again for the next message.
class CbcBlockEncryptor : public CbcBlockFilter {
public:
    // An empty operation raises ErrorCode::ARGUMENT_REQUIRED.
    explicit CbcBlockEncryptor(CbcBlockOperationPtr operation);
    ~CbcBlockEncryptor() override;

protected:
    void innerUpdate(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                     uint32_t* inUsed) override;
    bool innerFinish(uint8_t* out, uint32_t outLen, uint32_t* outUsed) override;
    void resetStages() override;

private:
    // Encrypts the filled stage into the second half and drains it from there.
    void encryptStage();
    // Forms the padded last block; false while a data block is still
    // draining into a full output.
    bool formLastBlock(uint8_t* out, uint32_t outLen, uint32_t* written);

    BlockBuffer stage;
    bool lastBlockFormed;
};

} // namespace orrin

#endif
