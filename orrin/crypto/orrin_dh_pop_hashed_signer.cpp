/*
 * Signs a digest computed elsewhere with a DH key for proof of possession. update collects the
 * digest bytes; finish checks their length and signs them with the key's domain parameters and
 * private value, drawing randomness from the system's secure randomizer. setKey must precede
 * finish, and init clears collected bytes so the object can be reused.
 */
#include "orrin_dh_pop_hashed_signer.h"

#include "orrin_dh_util.h"
#include "orrin_dsa_util.h"
#include "orrin_system.h"

namespace orrin {

DhPopHashedSigner::DhPopHashedSigner() = default;

DhPopHashedSigner::~DhPopHashedSigner() = default;

void DhPopHashedSigner::init()
{
    digest.clear();
}

void DhPopHashedSigner::update(const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    digest.append(data, length);
}

Bytes DhPopHashedSigner::finish()
{
    if (digest.length() != DhUtil::DIGEST_LENGTH)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Bad digest length: %u.", digest.length());
    const AlgIdParamsDhDomain& params = key.getParams();
    return DhUtil::createSignatureForPop(digest, params.getP(), params.getQ(), params.getG(),
                                         key.getPrivateKey().getX(), *DsaUtil::secureRandomizer());
}

void DhPopHashedSigner::setKey(const Pkcs8Dh2PrivateKey& value)
{
    key = value;
}

} // namespace orrin
