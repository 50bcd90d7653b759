/*
 * Checks the OpenSSL setup done by OpensslSystem: every ex_data index it reserves is non-negative,
 * the random generator is seeded, data stored under the context index comes back from an SSL_CTX,
 * and SSL error reason strings are loaded.
 */
#include "orrin_openssl_system.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

namespace {

TEST(OpensslSystem, InitializeAllocatesIndexesThatCarryData)
{
    orrin::OpensslSystem::initialize();
    // The checks below run after finalize, so they show what finalize leaves in place.
    orrin::OpensslSystem::finalize();
    const int32_t indexes[] = {orrin::OpensslSystem::g_contextIndex, orrin::OpensslSystem::g_sessionIndex,
                               orrin::OpensslSystem::g_engineIndex, orrin::OpensslSystem::g_rsaKeyIndex,
                               orrin::OpensslSystem::g_dsaKeyIndex};
    for (int32_t index : indexes)
        EXPECT_GE(index, 0);
    // RAND_status returns 1 once the generator has enough seed.
    EXPECT_EQ(1, RAND_status());

    // Data stored under the context index comes back from the context.
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    ASSERT_NE(nullptr, context);
    int marker = 0;
    EXPECT_EQ(1, SSL_CTX_set_ex_data(context, orrin::OpensslSystem::g_contextIndex, &marker));
    EXPECT_EQ(&marker, SSL_CTX_get_ex_data(context, orrin::OpensslSystem::g_contextIndex));
    SSL_CTX_free(context);

    // The error texts are loaded.
    EXPECT_NE(nullptr, ERR_reason_error_string(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_NO_CIPHERS_AVAILABLE)));
}

} // namespace
