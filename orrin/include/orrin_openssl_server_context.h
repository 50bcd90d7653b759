#ifndef ORRIN_OPENSSL_SERVER_CONTEXT_H
#define ORRIN_OPENSSL_SERVER_CONTEXT_H

#include "orrin_noncopyable.h"
#include "orrin_openssl_defs.h"
#include "orrin_openssl_server_session_cache.h"
#include "orrin_smart_ptr.h"

#include <openssl/ssl.h>

#include <cstdint>

namespace orrin {

// The OpenSSL context of one TLS server: protocol method, SSL_OP_ALL, no
// peer verification, the server's certificate and private key, and the
// hooks of an external session cache, which store new sessions in an
// attached OpensslServerSessionCache and find them there again. Without a
// cache (the default) every session stays with OpenSSL. The context
// registers itself in its SSL_CTX, which is how the static callbacks find
// it. It is configured by one thread before any session uses it.
class OpensslServerContext : private noncopyable {
public:
    // Seconds of life given to every session stored in the cache.
    static constexpr uint32_t DEFAULT_SESSION_TIMEOUT = 300000;

    // A new SSL_CTX of the method (OpensslUtil::createServerContext and its
    // failures). Before OpensslSystem::initialize raises
    // ErrorCode::ILLEGAL_STATE "OpenSSL is not initialized yet.".
    explicit OpensslServerContext(OpensslDefs::SERVER_METHOD method = OpensslDefs::SERVER_TLS);
    virtual ~OpensslServerContext();

    // The SSL_CTX, still owned by this context.
    SSL_CTX* getContext() const { return context; }

    // Attaches a session cache, or detaches it with an empty pointer.
    void setSessionCache(const OpensslServerSessionCachePtr& cache) { sessionCache = cache; }
    const OpensslServerSessionCachePtr& getSessionCache() const { return sessionCache; }
    uint32_t getSessionTimeout() const { return sessionTimeout; }

    // OpenSSL's new-session callback: with a cache attached, the session
    // gets the context's timeout and is stored, and 1 tells OpenSSL that
    // its reference was taken; otherwise 0 leaves the session to OpenSSL.
    // Never lets an exception escape (a failure answers 0).
    static int newSessionCb(SSL* ssl, SSL_SESSION* session);
    // OpenSSL's get-session callback: the session with the id from the
    // attached cache, or null (no cache, not cached, or any failure). The
    // session comes with its own reference, handed to OpenSSL by clearing
    // *copy.
    static SSL_SESSION* findSessionCb(SSL* ssl, const unsigned char* id, int length, int* copy);

protected:
    // Installs the certificate and the private key (the SSL_CTX takes
    // references of its own; the caller keeps and frees both). A key that
    // does not belong to the certificate raises ErrorCode::INVALID_ARGUMENT
    // "Certificate and private key not matched." before anything is
    // installed; a certificate or key that OpenSSL refuses raises
    // ErrorCode::SYSCALL_FAILED through OpensslUtil::raiseError
    // ("SSL_CTX_use_certificate()", "SSL_CTX_use_PrivateKey()").
    void installCredential(X509* cert, EVP_PKEY* key);

private:
    [[noreturn]] static void raiseMismatch();
    // The context registered in the connection's SSL_CTX, or null.
    static OpensslServerContext* fromConnection(SSL* ssl);

    SSL_CTX* context;
    OpensslServerSessionCachePtr sessionCache;
    uint32_t sessionTimeout;
};

typedef smart_ptr<OpensslServerContext> OpensslServerContextPtr;

} // namespace orrin

#endif
