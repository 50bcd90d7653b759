#ifndef ORRIN_RSA_PUBLIC_ENCRYPTOR_H
#define ORRIN_RSA_PUBLIC_ENCRYPTOR_H

#include "orrin_big_int.h"
#include "orrin_non_streaming_accumulator.h"
#include "orrin_pkcs1_rsa_public_key.h"
#include "orrin_rsa_util.h"

namespace orrin {

// Encrypts one RSA block with the public key: the message collected by
// update (at most the modulus length once a key is set; the padding may
// demand less) is padded and encrypted at finish, which returns a block of
// the modulus length. Configure with setKey and setPadding, then per block
// init, update..., finish.
class RsaPublicEncryptor : public NonStreamingAccumulator {
public:
    RsaPublicEncryptor();
    ~RsaPublicEncryptor() override;

    // RsaUtil::encryptByPublicKey of the input; its errors (a message too
    // long for the padding, an unsupported padding value) pass through.
    Bytes process(const cbytes& input) override;

    // The padding (RsaUtil::PADDING; PKCS1_V15 until set), stored as it
    // is: an unsupported value is refused when the block is encrypted.
    virtual void setPadding(RsaUtil::PADDING padding);

    // Copies the key's modulus and public exponent; the maximum input length
    // becomes the byte length of the modulus.
    virtual void setKey(const Pkcs1RsaPublicKey& key);

private:
    BigInt modulus;
    BigInt exponent;
    RsaUtil::PADDING padding;
};

} // namespace orrin

#endif
