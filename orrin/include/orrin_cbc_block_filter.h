#ifndef ORRIN_CBC_BLOCK_FILTER_H
#define ORRIN_CBC_BLOCK_FILTER_H

#include "orrin_cbc_block_operation.h"
#include "orrin_filter_impl_helper.h"

#include <cstdint>

namespace orrin {

// What the CBC encryptor and decryptor share: the operation, the padding
// flags, a staging area of two blocks (wiped on init and when released) and
// the checks of the filter contract.
class CbcBlockFilter : public FilterImplHelper {
public:
    // Padding flag bit: zero padding; clear means RFC 1423 padding.
    static constexpr uint32_t ZERO_PADDING = 1;

    // An empty operation raises ErrorCode::ARGUMENT_REQUIRED.
    explicit CbcBlockFilter(CbcBlockOperationPtr operation);
    ~CbcBlockFilter() override;

    // Starts a message: runs the operation's init (its errors pass on), takes
    // the block length from its cipher and empties the stages. No operation
    // raises ErrorCode::NOT_FOUND "Cbc block operation is required.".
    void init() override;

    // The flags take effect at the next finish.
    virtual void setPaddingFlags(uint32_t flags);
    virtual uint32_t getPaddingFlags();
    // Shares the operation; an empty pointer raises
    // ErrorCode::ARGUMENT_REQUIRED.
    virtual void setOperation(CbcBlockOperationPtr operation);

protected:
    static constexpr uint32_t AREA_HALF = CbcBlockOperation::MAX_BLOCK;

    // Empties the stages over the area for a block of `blockLength` bytes.
    virtual void resetStages() = 0;

    // The checks of innerUpdate: the argument errors, then a finished filter
    // ErrorCode::ILLEGAL_STATE "This filter is already finished.", a finishing
    // one ErrorCode::NOT_FOUND "This filter is already updated." and no
    // operation ErrorCode::NOT_FOUND "Encryption algorithm is not found.".
    void checkUpdate(const uint8_t* out, uint32_t outLen, const uint32_t* outUsed, const uint8_t* in,
                     uint32_t inLen, const uint32_t* inUsed) const;
    // The checks of innerFinish: argument errors and no operation
    // ErrorCode::ILLEGAL_STATE "Null pointer exception.".
    void checkFinish(const uint8_t* out, uint32_t outLen, const uint32_t* outUsed) const;

    CbcBlockOperationPtr operation;
    uint32_t paddingFlags;
    uint32_t blockLength;
    uint8_t area[2 * AREA_HALF];
};

} // namespace orrin

#endif
