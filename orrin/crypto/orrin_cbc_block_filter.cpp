/*
 * Holds the state shared by the CBC encryptor and decryptor: the block operation, padding flags,
 * block length and a work area that subclasses split into halves, wiped on init and on
 * destruction. init must run before update or finish: it sets blockLength from the cipher and then
 * lets the subclass reset its stages.
 */
#include "orrin_cbc_block_filter.h"

#include "orrin_system.h"

#include <string.h>

namespace orrin {

CbcBlockFilter::CbcBlockFilter(CbcBlockOperationPtr newOperation) : paddingFlags(0), blockLength(0), area{}
{
    setOperation(newOperation);
}

CbcBlockFilter::~CbcBlockFilter()
{
    explicit_bzero(area, sizeof area);
}

void CbcBlockFilter::setOperation(CbcBlockOperationPtr newOperation)
{
    if (newOperation.isNull()) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    operation = newOperation;
}

void CbcBlockFilter::setPaddingFlags(uint32_t flags)
{
    paddingFlags = flags;
}

uint32_t CbcBlockFilter::getPaddingFlags()
{
    return paddingFlags;
}

void CbcBlockFilter::init()
{
    if (operation.isNull()) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Cbc block operation is required.");
    }
    explicit_bzero(area, sizeof area);
    operation->init();
    // Read after operation->init, which checks the block size, and before resetStages, which sizes
    // the stages by it.
    blockLength = operation->getAlgorithm()->getBlockSize();
    resetStages();
    FilterImplHelper::init();
}

void CbcBlockFilter::checkUpdate(const uint8_t* out, uint32_t outLen, const uint32_t* outUsed, const uint8_t* in,
                                 uint32_t inLen, const uint32_t* inUsed) const
{
    checkArea(out, outLen);
    checkCount(outUsed);
    checkArea(in, inLen);
    checkCount(inUsed);
    if ((state & STATE_FINISHED) != 0) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "This filter is already finished.");
    }
    // Once finish has begun, further updates are refused, though finish itself may be called
    // again.
    if ((state & STATE_FINISHING) != 0) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "This filter is already updated.");
    }
    if (operation.isNull()) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Encryption algorithm is not found.");
    }
}

void CbcBlockFilter::checkFinish(const uint8_t* out, uint32_t outLen, const uint32_t* outUsed) const
{
    checkArea(out, outLen);
    checkCount(outUsed);
    if (operation.isNull()) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    }
}

} // namespace orrin
