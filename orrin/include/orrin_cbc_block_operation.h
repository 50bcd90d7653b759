#ifndef ORRIN_CBC_BLOCK_OPERATION_H
#define ORRIN_CBC_BLOCK_OPERATION_H

#include "orrin_block_cipher.h"
#include "orrin_cbytes.h"
#include "orrin_noncopyable.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// Cipher-block chaining over a keyed block cipher: runs of whole blocks are
// encrypted or decrypted, the chaining value carried from call to call and
// restarted from the initial vector by init. A new operation has no cipher
// and an IV of 64 zero bytes; the chain and IV are wiped when released.
class CbcBlockOperation : private noncopyable {
public:
    static constexpr uint32_t MAX_BLOCK = 64;

    CbcBlockOperation();
    virtual ~CbcBlockOperation();

    // Shares the cipher; an empty pointer raises ErrorCode::ARGUMENT_REQUIRED
    // "Encryption algorithm is required.".
    virtual void setAlgorithm(BlockCipherPtr cipher);
    // The cipher; none raises ErrorCode::NOT_FOUND "Encryption algorithm is
    // not found.".
    virtual BlockCipherPtr getAlgorithm();

    // Copies the IV. Null with length 0 sets an empty IV; null with a
    // non-zero length raises ErrorCode::ARGUMENT_REQUIRED; more than 64
    // bytes raise ErrorCode::UNSUPPORTED "Initial vector size too large.".
    virtual void setIv(const uint8_t* iv, uint32_t length);
    virtual void setIv(const cbytes& iv);
    // A view of the IV.
    virtual const cbytes& getIv();

    // Reads the block length from the cipher, checks it against the IV, runs
    // the cipher's init and restarts the chain from the IV. Raises, in this
    // order: no cipher ErrorCode::NOT_FOUND "Encryption algorithm is
    // required."; block length 0 ErrorCode::INVALID_ARGUMENT "Invalid block
    // size."; above 64 ErrorCode::UNSUPPORTED "Block size too large."; an IV
    // of another length ErrorCode::INVALID_ARGUMENT "Iv and block size are
    // contradictory. iv = %d, block size = %d.".
    virtual void init();

    // Process floor(length / block length) whole blocks from `in` to `out`
    // and return the bytes written; a trailing partial block is ignored.
    // encrypt may work in place; decrypt's areas must not overlap. A null
    // output, or null input with a non-zero length, raises
    // ErrorCode::ARGUMENT_REQUIRED; no cipher ErrorCode::ILLEGAL_STATE "Null
    // pointer exception."; before init ErrorCode::INVALID_ARGUMENT "Invalid
    // block size.".
    virtual uint32_t encrypt(uint8_t* out, const uint8_t* in, uint32_t length);
    virtual uint32_t decrypt(uint8_t* out, const uint8_t* in, uint32_t length);

private:
    void checkRun(const uint8_t* out, const uint8_t* in, uint32_t length) const;

    BlockCipherPtr cipher;
    uint8_t chain[MAX_BLOCK];
    uint8_t iv[MAX_BLOCK];
    uint32_t ivLength;
    uint32_t blockLength;
    cbytes ivView;
};

typedef smart_ptr<CbcBlockOperation> CbcBlockOperationPtr;

} // namespace orrin

#endif
