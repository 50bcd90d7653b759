/*
 * Signs a message with a DSA key. update streams it into SHA-1, and finish signs the resulting
 * digest with the key's p, q, g and x using the system's secure randomizer. setKey must come
 * before finish, and init restarts the hash.
 */
#include "orrin_dsa_signer.h"

#include "orrin_dsa_util.h"
#include "orrin_system.h"

namespace orrin {

DsaSigner::DsaSigner() = default;

DsaSigner::~DsaSigner() = default;

void DsaSigner::init()
{
    hasher.init();
}

void DsaSigner::update(const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    hasher.update(data, length);
}

Bytes DsaSigner::finish()
{
    uint8_t digest[Sha1Hasher::DIGEST_SIZE];
    hasher.finish(digest, sizeof(digest));
    const AlgIdParamsDss& params = key.getParams();
    return DsaUtil::createSignature(cbytes(digest, sizeof(digest)), params.getP(), params.getQ(), params.getG(),
                                    key.getPrivateKey().getX(), *DsaUtil::secureRandomizer());
}

void DsaSigner::setKey(const Pkcs8DsaPrivateKey& value)
{
    key = value;
}

} // namespace orrin
