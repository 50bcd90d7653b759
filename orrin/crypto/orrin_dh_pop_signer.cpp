/*
 * Signs a message with a DH key for proof of possession. update streams the message into a SHA-1
 * hasher, and finish takes the digest and signs it with the key's domain parameters and private
 * value. setKey must come before finish, and init restarts the hash.
 */
#include "orrin_dh_pop_signer.h"

#include "orrin_dh_util.h"
#include "orrin_dsa_util.h"
#include "orrin_system.h"

namespace orrin {

DhPopSigner::DhPopSigner() = default;

DhPopSigner::~DhPopSigner() = default;

void DhPopSigner::init()
{
    hasher.init();
}

void DhPopSigner::update(const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    hasher.update(data, length);
}

Bytes DhPopSigner::finish()
{
    uint8_t digest[Sha1Hasher::DIGEST_SIZE];
    hasher.finish(digest, sizeof(digest));
    const AlgIdParamsDhDomain& params = key.getParams();
    return DhUtil::createSignatureForPop(cbytes(digest, sizeof(digest)), params.getP(), params.getQ(), params.getG(),
                                         key.getPrivateKey().getX(), *DsaUtil::secureRandomizer());
}

void DhPopSigner::setKey(const Pkcs8Dh2PrivateKey& value)
{
    key = value;
}

} // namespace orrin
