#include "vexal_tls_credential.h"

#include "orrin_intell_pki_entity.h"
#include "orrin_primitive_mutex.h"
#include "orrin_scoped_lock.h"

#include <openssl/ssl.h>

#include <cstdlib>

namespace vexal {

namespace {

// Static storage for the run's credential, its context and their lock: the
// entity starts without a key and is filled once, under the lock, by the
// first TLS session; the context is made from it right after.
orrin::IntellPkiEntity processEntity;
orrin::OpensslServerContextPtr processContext;
orrin::PrimitiveMutex credentialLock;

// Registered after OpenSSL's own start-up, so it runs before OpenSSL's
// clean-up at exit: the context's last reference must go while OpenSSL can
// still free it. Sessions that still hold the context keep it until they end.
void releaseContext()
{
    orrin::ScopedLock guard(credentialLock);
    processContext = orrin::OpensslServerContextPtr();
}

orrin::OpensslServerContextPtr makeContext(const orrin::IntellPkiEntity& entity)
{
    orrin::OpensslServerContextPtr context(new orrin::OpensslServerContext(orrin::OpensslDefs::SERVER_TLS));
    context->setServerCredential(entity.getPrivateCert());
    // Sessions are neither kept nor looked up in the shared context: no
    // client of the run ever offers one back, and a cache filled by every
    // conversation of a long run would only grow.
    SSL_CTX_set_session_cache_mode(context->getContext(),
                                   SSL_SESS_CACHE_SERVER | SSL_SESS_CACHE_NO_INTERNAL);
    return context;
}

} // namespace

orrin::OpensslServerContextPtr TlsCredential::serverContext()
{
    orrin::ScopedLock guard(credentialLock);
    if (!processContext.isNull())
        return processContext;
    if (!processEntity.hasPrivateKey()) {
        orrin::IntellPkiEntity keyHolder;
        keyHolder.generateKeyPair("RSA", 2048);
        processEntity = keyHolder.createSelfSignedEntity(",1y");
    }
    processContext = makeContext(processEntity);
    static const bool releasedAtExit = std::atexit(releaseContext) == 0;
    (void)releasedAtExit;
    return processContext;
}

} // namespace vexal
