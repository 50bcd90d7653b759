#ifndef ORRIN_RSA_PRIVATE_DECRYPTOR_H
#define ORRIN_RSA_PRIVATE_DECRYPTOR_H

#include "orrin_non_streaming_accumulator.h"
#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_rsa_util.h"

namespace orrin {

// Decrypts one RSA block with the private key: the input collected by
// update (at most the modulus length once a key is set) is decrypted at
// finish, which returns the message in wiped storage. Configure with setKey
// and setPadding, then per block init, update..., finish.
class RsaPrivateDecryptor : public NonStreamingAccumulator {
public:
    RsaPrivateDecryptor();
    ~RsaPrivateDecryptor() override;

    // RsaUtil::decryptByPrivateKey of the input. Every failure of the block
    // (a value not below n, a padding that is not sound) raises the one
    // ErrorCode::MALFORMED_DATA "Decrypt operation failed: invalid PKCS#1
    // padding."; a padding value RsaUtil does not know raises its
    // ErrorCode::UNSUPPORTED.
    Bytes process(const cbytes& input) override;

    // The padding (RsaUtil::PADDING; PKCS1_V15 until set), stored as it
    // is: an unsupported value is refused when the block is decrypted.
    virtual void setPadding(RsaUtil::PADDING padding);

    // The key (its values shared with the caller's copy); the maximum input
    // length becomes the byte length of its modulus.
    virtual void setKey(const Pkcs1RsaPrivateKey& key);

private:
    Pkcs1RsaPrivateKey key;
    RsaUtil::PADDING padding;
};

} // namespace orrin

#endif
