#include "vexal_tls_credential.h"

#include "orrin_intell_pki_entity.h"
#include "orrin_primitive_mutex.h"
#include "orrin_scoped_lock.h"

namespace vexal {

namespace {

// Static storage for the run's credential and its lock: the entity starts
// without a key and is filled once, under the lock, by the first TLS session.
orrin::IntellPkiEntity processEntity;
orrin::PrimitiveMutex credentialLock;

const orrin::IntellPkiEntity& credential()
{
    orrin::ScopedLock guard(credentialLock);
    if (!processEntity.hasPrivateKey()) {
        orrin::IntellPkiEntity keyHolder;
        keyHolder.generateKeyPair("RSA", 2048);
        processEntity = keyHolder.createSelfSignedEntity(",1y");
    }
    return processEntity;
}

} // namespace

orrin::OpensslServerContextPtr TlsCredential::newServerContext()
{
    const orrin::IntellPkiEntity& entity = credential();
    orrin::OpensslServerContextPtr context(new orrin::OpensslServerContext(orrin::OpensslDefs::SERVER_TLS));
    context->setServerCredential(entity.getPrivateCert());
    return context;
}

} // namespace vexal
