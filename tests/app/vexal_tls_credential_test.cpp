// The run's TLS credential and server context: made once, whatever the
// number of threads that ask for them first.
#include "vexal_tls_credential.h"

#include "orrin_openssl_system.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string certificateDer(const orrin::OpensslServerContextPtr& context)
{
    X509* cert = SSL_CTX_get0_certificate(context->getContext());
    if (cert == nullptr)
        return std::string();
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    std::string bytes(reinterpret_cast<const char*>(der), length > 0 ? static_cast<size_t>(length) : 0);
    OPENSSL_free(der);
    return bytes;
}

TEST(VexalTlsCredential, ConcurrentFirstUsesGetOneContextWithOneCertificate)
{
    orrin::OpensslSystem::initialize();
    std::vector<orrin::OpensslServerContextPtr> contexts(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < contexts.size(); ++i)
        threads.emplace_back([&contexts, i] { contexts[i] = vexal::TlsCredential::serverContext(); });
    for (std::thread& t : threads)
        t.join();
    const std::string first = certificateDer(contexts[0]);
    ASSERT_FALSE(first.empty());
    for (size_t i = 1; i < contexts.size(); ++i) {
        EXPECT_EQ(first, certificateDer(contexts[i]));
        EXPECT_EQ(contexts[0]->getContext(), contexts[i]->getContext());
    }
    EXPECT_EQ(contexts[0]->getContext(), vexal::TlsCredential::serverContext()->getContext());
    // Nothing is kept for resumption in the shared context.
    EXPECT_EQ(SSL_SESS_CACHE_NO_INTERNAL,
              SSL_CTX_get_session_cache_mode(contexts[0]->getContext()) & SSL_SESS_CACHE_NO_INTERNAL);
    // The key in the context is the certificate's.
    EXPECT_EQ(1, SSL_CTX_check_private_key(contexts[0]->getContext()));
}

} // namespace
