#include "orrin_openssl_server_context.h"

#include "orrin_openssl_engine.h"
#include "orrin_openssl_system.h"
#include "orrin_openssl_util.h"
#include "orrin_system.h"

#include <openssl/err.h>

namespace orrin {

OpensslServerContext::OpensslServerContext(OpensslDefs::SERVER_METHOD method)
    : context(nullptr), sessionTimeout(DEFAULT_SESSION_TIMEOUT)
{
    // Without its index the context could not be found by the callbacks.
    if (OpensslSystem::g_contextIndex < 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "OpenSSL is not initialized yet.");
    context = OpensslUtil::createServerContext(method);
    SSL_CTX_set_options(context, SSL_OP_ALL);
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    if (SSL_CTX_set_ex_data(context, OpensslSystem::g_contextIndex, this) != 1) {
        SSL_CTX_free(context);
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Failed at SSL_CTX_set_ex_data().");
    }
    SSL_CTX_sess_set_new_cb(context, &OpensslServerContext::newSessionCb);
    SSL_CTX_sess_set_get_cb(context, &OpensslServerContext::findSessionCb);
}

OpensslServerContext::~OpensslServerContext()
{
    // Connections may hold the SSL_CTX longer than this object lives; their
    // callbacks must then find no context.
    SSL_CTX_set_ex_data(context, OpensslSystem::g_contextIndex, nullptr);
    SSL_CTX_free(context);
}

void OpensslServerContext::setServerCredential(const X509Cert& cert, void* key)
{
    X509* converted = OpensslUtil::toOpensslCert(cert);
    try {
        installCredential(converted, static_cast<EVP_PKEY*>(key));
    } catch (...) {
        X509_free(converted);
        throw;
    }
    X509_free(converted);
}

void OpensslServerContext::setServerCredential(const PrivateX509Cert& credential)
{
    const PrivateX509Cert copy(credential);
    const X509Cert& cert = copy.getCert();
    const PkiKeyPair pair = copy.toPkiKeyPair();
    // The engine-backed key takes its public half from the certificate, so
    // OpenSSL's own check would pass a foreign private key, and every
    // handshake would then fail on a signature the client cannot verify.
    if (!pair.getPrivateKey()->matchesPublicKey(pair.getPublicKey()))
        raiseMismatch();
    EVP_PKEY* key = OpensslEngine::makeEvpPkey(pair);
    try {
        setServerCredential(cert, key);
    } catch (...) {
        EVP_PKEY_free(key);
        throw;
    }
    EVP_PKEY_free(key);
}

void OpensslServerContext::installCredential(X509* cert, EVP_PKEY* key)
{
    // Checked first, so that a mismatch is named as such (SSL_CTX_use_PrivateKey
    // would refuse it with a less telling text) and leaves the context as it was.
    if (X509_check_private_key(cert, key) != 1)
        raiseMismatch();
    if (SSL_CTX_use_certificate(context, cert) < 1)
        ORRIN_RAISE_OPENSSL(ErrorCode::SYSCALL_FAILED, OpensslError::take(), "SSL_CTX_use_certificate()");
    if (SSL_CTX_use_PrivateKey(context, key) < 1)
        ORRIN_RAISE_OPENSSL(ErrorCode::SYSCALL_FAILED, OpensslError::take(), "SSL_CTX_use_PrivateKey()");
    if (SSL_CTX_check_private_key(context) <= 0)
        raiseMismatch();
}

void OpensslServerContext::raiseMismatch()
{
    ERR_clear_error();
    ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Certificate and private key not matched.");
}

OpensslServerContext* OpensslServerContext::fromConnection(SSL* ssl)
{
    SSL_CTX* owner = SSL_get_SSL_CTX(ssl);
    if (owner == nullptr)
        return nullptr;
    return static_cast<OpensslServerContext*>(SSL_CTX_get_ex_data(owner, OpensslSystem::g_contextIndex));
}

int OpensslServerContext::newSessionCb(SSL* ssl, SSL_SESSION* session)
{
    try {
        OpensslServerContext* self = fromConnection(ssl);
        if (self == nullptr || self->sessionCache.isNull())
            return 0;
        SSL_SESSION_set_timeout(session, self->sessionTimeout);
        self->sessionCache->addSession(session);
        // The cache holds a reference of its own; the one OpenSSL passed
        // is ours to drop now that 1 tells OpenSSL it was taken.
        SSL_SESSION_free(session);
        return 1;
    } catch (...) {
        ORRIN_RECORD_OPENSSL_CALLBACK_FAILURE();
        return 0;
    }
}

SSL_SESSION* OpensslServerContext::findSessionCb(SSL* ssl, const unsigned char* id, int length, int* copy)
{
    try {
        OpensslServerContext* self = fromConnection(ssl);
        if (self == nullptr || self->sessionCache.isNull() || id == nullptr || length < 0 || copy == nullptr)
            return nullptr;
        SSL_SESSION* session = self->sessionCache->findSession(Bytes(id, static_cast<uint32_t>(length)));
        if (session != nullptr)
            *copy = 0;
        return session;
    } catch (...) {
        ORRIN_RECORD_OPENSSL_CALLBACK_FAILURE();
        return nullptr;
    }
}

} // namespace orrin
