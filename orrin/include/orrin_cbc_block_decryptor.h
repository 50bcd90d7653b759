#ifndef ORRIN_CBC_BLOCK_DECRYPTOR_H
#define ORRIN_CBC_BLOCK_DECRYPTOR_H

#include "orrin_block_buffer.h"
#include "orrin_cbc_block_filter.h"

#include <cstdint>

namespace orrin {

// CBC decryption as a stream filter: ciphertext in any pieces; the last
// block is held back until finish, which removes its RFC 1423 padding (or,
// with ZERO_PADDING, delivers it whole). The padding is checked in constant
// time, and a bad pad, a ciphertext whose length is not a whole number of
// blocks and an empty ciphertext (which holds no padding) give the one error
// ErrorCode::MALFORMED_DATA "Invalid block padding.", so the filter cannot
// serve as a padding oracle; the decrypted block is wiped before that error
// leaves. The caller's input and output areas must not overlap.
class CbcBlockDecryptor : public CbcBlockFilter {
public:
    // An empty operation raises ErrorCode::ARGUMENT_REQUIRED.
    explicit CbcBlockDecryptor(CbcBlockOperationPtr operation);
    ~CbcBlockDecryptor() override;

protected:
    void innerUpdate(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                     uint32_t* inUsed) override;
    bool innerFinish(uint8_t* out, uint32_t outLen, uint32_t* outUsed) override;
    void resetStages() override;

private:
    // Decrypts the full input stage into the output stage.
    void decryptHeldBlock();
    // Decrypts the last block and leaves its data bytes draining.
    void decryptLastBlock();

    BlockBuffer input;
    BlockBuffer output;
    // Whether this message's last block was decrypted (and its padding
    // checked).
    bool lastBlockTaken;
};

} // namespace orrin

#endif
