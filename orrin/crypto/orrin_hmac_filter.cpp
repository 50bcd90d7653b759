/*
 * Computes HMAC over any hasher whose block is at most MAX_BLOCK bytes. setParams turns the key
 * into inner and outer padded blocks. init starts the inner hash with the inner pad, update feeds
 * the message, and finish closes the inner hash and runs the outer hash over the outer pad plus
 * the inner digest. Once finish has run, update and finish raise until init is called again. The
 * pads are key material and are wiped on reset and on destruction.
 */
#include "orrin_hmac_filter.h"

#include "orrin_system.h"

#include <cstring>
#include <string.h>

namespace orrin {

namespace {

// Wipes the key's working copy however setParams leaves.
struct WipedBlock {
    uint8_t bytes[HmacFilter::MAX_BLOCK] = {};
    // explicit_bzero is used because a plain memset of memory about to die may be dropped as a
    // dead store.
    ~WipedBlock() { explicit_bzero(bytes, sizeof bytes); }
};

} // namespace

HmacFilter::HmacFilter(const cbytes& key, HasherPtr newHasher)
    : blockLength(0), outerPad{}, innerPad{}, finished(false)
{
    setParams(key, newHasher);
}

HmacFilter::~HmacFilter()
{
    explicit_bzero(outerPad, sizeof outerPad);
    explicit_bzero(innerPad, sizeof innerPad);
}

void HmacFilter::setParams(const cbytes& key, HasherPtr newHasher)
{
    if (newHasher.isNull()) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Hash function is required.");
    }
    if (key.data == nullptr && key.length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    Hasher& h = *newHasher;
    const uint32_t block = h.blockSize();
    // The digest must fit in one block, because a long key is hashed down into k0, which holds
    // exactly one block.
    if (block == 0 || block > MAX_BLOCK || h.size() > block) {
        ORRIN_RAISE(ErrorCode::UNSUPPORTED, "Hash function not supported for HMAC.");
    }
    WipedBlock k0;
    // A key longer than the block is replaced by its hash, and a shorter one is zero-padded
    // because k0 starts zeroed. For example, a 20-byte key with a 64-byte block leaves bytes 20 to
    // 63 as zero, so those pad bytes are plain 0x36 and 0x5C.
    if (key.length > block) {
        h.init();
        h.update(key.data, key.length);
        h.finish(k0.bytes, block);
    } else if (key.length != 0) {
        memcpy(k0.bytes, key.data, key.length);
    }
    // The whole arrays are wiped first so that a smaller block cannot leave pad bytes from an
    // earlier, larger key behind.
    explicit_bzero(outerPad, sizeof outerPad);
    explicit_bzero(innerPad, sizeof innerPad);
    for (uint32_t i = 0; i < block; ++i) {
        innerPad[i] = uint8_t(k0.bytes[i] ^ 0x36);
        outerPad[i] = uint8_t(k0.bytes[i] ^ 0x5C);
    }
    blockLength = block;
    // Every check that can raise runs before any member changes, so a rejected hasher or key
    // leaves the previous parameters in use.
    hasher = newHasher;
    init();
}

Hasher& HmacFilter::requireHasher(const char* message) const
{
    if (hasher.isNull()) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, message);
    }
    return *hasher;
}

void HmacFilter::init()
{
    Hasher& h = requireHasher("Hash function is required.");
    h.init();
    h.update(innerPad, blockLength);
    finished = false;
}

void HmacFilter::update(const uint8_t* data, uint32_t length)
{
    Hasher& h = requireHasher("Hash function is required.");
    if (finished) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Invalid state machine sequence.");
    }
    h.update(data, length);
}

uint32_t HmacFilter::finish(uint8_t* out, uint32_t length)
{
    if (finished) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Invalid state machine sequence.");
    }
    Hasher& h = requireHasher("Null pointer exception.");
    const uint32_t codeLength = h.size();
    // The output must hold the whole code, and this is checked before anything is hashed, so a
    // short buffer leaves the state unfinished.
    if (length < codeLength) {
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    }
    if (out == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    WipedBlock inner;
    // The inner digest is copied out before the same hasher is restarted for the outer pass.
    h.finish(inner.bytes, codeLength);
    h.init();
    h.update(outerPad, blockLength);
    h.update(inner.bytes, codeLength);
    const uint32_t written = h.finish(out, length);
    // finished is set only after the code is written; further updates then raise until init is
    // called.
    finished = true;
    return written;
}

uint32_t HmacFilter::size() const
{
    // Without a hasher, size and blockSize raise NOT_FOUND rather than the ILLEGAL_STATE used by
    // the streaming calls.
    if (hasher.isNull()) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "HMAC parameters are unavailable.");
    }
    return hasher->size();
}

uint32_t HmacFilter::blockSize() const
{
    if (hasher.isNull()) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "HMAC parameters are unavailable.");
    }
    return blockLength;
}

} // namespace orrin
