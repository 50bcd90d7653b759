/*
 * Exercises OpensslServerContext, the owner of a server SSL_CTX: its defaults after construction,
 * how installCredential and setServerCredential accept or refuse a certificate and key, and how an
 * attached OpensslServerSessionCache lets OpenSSL resume sessions it does not keep itself. Every
 * refused credential must leave the context empty and still usable. The session tests drive raw
 * client and server SSL objects over an in-memory BIO pair. They mark server sessions in ex_data
 * so that a free callback records when OpenSSL actually releases them.
 */
#include "orrin_openssl_server_context.h"

#include "expect_raise.h"
#include "orrin_openssl_system.h"
#include "engine_test_support.h"
#include "tls_test_support.h"

#include <gtest/gtest.h>

#include <openssl/engine.h>
#include <openssl/err.h>

#include <regex>
#include <set>
#include <string>

using orrin::OpensslDefs;
using orrin::OpensslServerContext;
using orrin::OpensslServerSessionCache;
using test_support::expectRaise;
using tlstest::Credential;
using tlstest::TestServerContext;

namespace {

TEST(OpensslServerContext, ANewContextVerifiesNothingAndHooksTheSessionCallbacks)
{
    // initialize reserves the ex_data indexes, g_contextIndex among them, that the constructor and
    // the check below use.
    orrin::OpensslSystem::initialize();
    OpensslServerContext context(OpensslDefs::SERVER_TLS);
    SSL_CTX* ctx = context.getContext();
    ASSERT_NE(nullptr, ctx);
    // Masking with SSL_OP_ALL checks that every one of its bits is set, while other options may be
    // set beside them.
    EXPECT_EQ(static_cast<uint64_t>(SSL_OP_ALL), SSL_CTX_get_options(ctx) & SSL_OP_ALL);
    EXPECT_EQ(SSL_VERIFY_NONE, SSL_CTX_get_verify_mode(ctx));
    // The context stores itself in its SSL_CTX's ex_data, so code that holds only the SSL_CTX can
    // reach the object.
    EXPECT_EQ(&context, SSL_CTX_get_ex_data(ctx, orrin::OpensslSystem::g_contextIndex));
    // Both session callbacks are static members, since OpenSSL takes plain function pointers.
    EXPECT_EQ(&OpensslServerContext::newSessionCb, SSL_CTX_sess_get_new_cb(ctx));
    EXPECT_EQ(&OpensslServerContext::findSessionCb, SSL_CTX_sess_get_get_cb(ctx));
    // No cache is attached until setSessionCache is called.
    EXPECT_TRUE(context.getSessionCache().isNull());
    // The default timeout; the session test below expects this same value on the sessions a
    // cache-backed context makes.
    EXPECT_EQ(300000u, context.getSessionTimeout());
}

TEST(OpensslServerContext, CredentialsThatDoNotFitAreRefused)
{
    // Credential::shared supplies one certificate and its matching key to all tests.
    const Credential& credential = Credential::shared();
    ASSERT_NE(nullptr, credential.cert);
    // A fresh key unrelated to the shared certificate, so the pair cannot match.
    EVP_PKEY* otherKey = EVP_RSA_gen(2048);
    TestServerContext context;
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Certificate and private key not matched.",
                [&] { context.installCredential(credential.cert, otherKey); });
    // A refused pair leaves the context with no certificate at all.
    EXPECT_EQ(nullptr, SSL_CTX_get0_certificate(context.getContext())) << "nothing installed";
    EVP_PKEY_free(otherKey);

    // OpenSSL's own security level refuses a 512-bit key; its reason reaches
    // the message.
    EVP_PKEY* weakKey = EVP_RSA_gen(512);
    // The copy gets the weak key as its public key and is re-signed with it, so certificate and
    // key do match and only the key size can cause the refusal.
    X509* weakCert = X509_dup(credential.cert);
    X509_set_pubkey(weakCert, weakKey);
    X509_sign(weakCert, weakKey, EVP_sha256());
    try {
        context.installCredential(weakCert, weakKey);
        ADD_FAILURE() << "a 512-bit certificate was installed";
    } catch (const orrin::exception& e) {
        // A refusal by OpenSSL itself comes as SYSCALL_FAILED, unlike the INVALID_ARGUMENT of the
        // mismatch above.
        EXPECT_EQ(static_cast<int32_t>(orrin::ErrorCode::SYSCALL_FAILED), e.getCode());
        // OpenSSL's reason, library, function and source place.
        const std::regex expected(R"(Failed at SSL_CTX_use_certificate\(\)\. ee key too small, )"
                                  R"(and the error occurred in SSL routines of \w+\(\) at \S+\.c:[0-9]+\.)");
        EXPECT_TRUE(std::regex_match(e.what(), expected)) << e.what();
    }
    // The refused install must leave OpenSSL's error queue empty, so later calls on this thread
    // see no stale error.
    EXPECT_EQ(0u, ERR_peek_error());
    X509_free(weakCert);
    EVP_PKEY_free(weakKey);

    // After both refusals the same context still takes the matching credential.
    context.installCredential(credential.cert, credential.key);
    EXPECT_EQ(1, SSL_CTX_check_private_key(context.getContext()));
}

TEST(OpensslServerContext, TheLibrarysCredentialInstallsItsCertificateAndAnEngineBackedKey)
{
    const Credential& credential = Credential::shared();
    ASSERT_NE(nullptr, credential.cert);
    // The counting key's smart_ptr reference count shows who holds it.
    orrin::smart_ptr<tlstest::CountingRsaKey> key = tlstest::countingKey();
    // The count before any context exists, the baseline for the two checks below.
    const int32_t unused = key.getRefCount();
    {
        // The block bounds the context's life so the reference it takes can be seen to go at its
        // end.
        TestServerContext context;
        context.setServerCredential(tlstest::privateCert(key));
        // X509_cmp returns 0 for equal certificates, so the installed certificate is the shared
        // one.
        EXPECT_EQ(0, X509_cmp(credential.cert, SSL_CTX_get0_certificate(context.getContext())));
        EVP_PKEY* installed = SSL_CTX_get0_privatekey(context.getContext());
        ASSERT_NE(nullptr, installed);
        // The installed RSA key is bound to an ENGINE, the one registered as orrin::OpensslEngine.
        ENGINE* engine = RSA_get0_engine(EVP_PKEY_get0_RSA(installed));
        ASSERT_NE(nullptr, engine);
        EXPECT_STREQ("orrin::OpensslEngine", ENGINE_get_id(engine));
        // Exactly one reference more than the baseline: the context's.
        EXPECT_EQ(unused + 1, key.getRefCount()) << "the context keeps the key alive";
    }
    EXPECT_EQ(unused, key.getRefCount()) << "the context's end releases the key";
}

TEST(OpensslServerContext, TheLibrarysCredentialIsRefusedWhenItsPartsDoNotFit)
{
    orrin::smart_ptr<tlstest::CountingRsaKey> key = tlstest::countingKey();
    TestServerContext context;
    // A credential with a key but no certificate is refused as NOT_FOUND.
    orrin::PrivateX509Cert noCert;
    noCert.setPrivateKey(key);
    expectRaise(orrin::ErrorCode::NOT_FOUND, "Certificate is not found.", [&] { context.setServerCredential(noCert); });

    EVP_PKEY* otherKey = EVP_RSA_gen(2048);
    orrin::PrivateX509Cert mismatched;
    // The shared certificate's DER with the key generated above, stored as PKCS#8, so the two
    // parts come from different key pairs.
    mismatched.setCert(orrin::X509Cert(tlstest::derOf(Credential::shared().cert)));
    mismatched.setPrivateKey(orrin::smart_ptr<tlstest::CountingRsaKey>::create(
        orrin::Pkcs8PrivateKey(tlstest::pkcs8Of(otherKey))));
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Certificate and private key not matched.",
                [&] { context.setServerCredential(mismatched); });
    // The overload taking a certificate and a raw EVP_PKEY applies the same check.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Certificate and private key not matched.",
                [&] { context.setServerCredential(mismatched.getCert(), otherKey); });
    EXPECT_EQ(nullptr, SSL_CTX_get0_certificate(context.getContext())) << "nothing installed";
    EVP_PKEY_free(otherKey);
}

// Raw OpenSSL connections against a server context, and server sessions
// that tell when OpenSSL frees them.
class ServerSessionsTest : public ::testing::Test {
protected:
    // Runs once for the suite: initializes OpenSSL and reserves a session ex_data index whose free
    // function, noteFreed, OpenSSL calls as each session is freed.
    static void SetUpTestSuite()
    {
        orrin::OpensslSystem::initialize();
        markerIndex = CRYPTO_get_ex_new_index(CRYPTO_EX_INDEX_SSL_SESSION, 0, nullptr, nullptr, nullptr, &noteFreed);
    }
    void SetUp() override
    {
        freed().clear();
        // Each test gets its own client SSL_CTX, freed in TearDown; the server context comes from
        // the test.
        clientContext = SSL_CTX_new(TLS_client_method());
        ASSERT_NE(nullptr, clientContext);
    }
    void TearDown() override { SSL_CTX_free(clientContext); }

    // A connection of each side over a BIO pair, the client offering
    // session when not null.
    struct Connection {
        SSL* client;
        SSL* server;
    };
    Connection connect(const OpensslServerContext& context, SSL_SESSION* session)
    {
        Connection c{SSL_new(clientContext), SSL_new(context.getContext())};
        BIO* clientEnd = nullptr;
        BIO* serverEnd = nullptr;
        // Buffer sizes of 0 give the pair OpenSSL's default size; each SSL then owns its end for
        // both reading and writing and frees it in SSL_free.
        BIO_new_bio_pair(&clientEnd, 0, &serverEnd, 0);
        SSL_set_bio(c.client, clientEnd, clientEnd);
        SSL_set_bio(c.server, serverEnd, serverEnd);
        SSL_set_connect_state(c.client);
        SSL_set_accept_state(c.server);
        // SSL_set_session takes its own reference, so the caller still frees the session it
        // passed.
        if (session != nullptr)
            SSL_set_session(c.client, session);
        return c;
    }
    // Both sides' handshakes, then the client reads what the server sent
    // after it (TLS 1.3 session tickets).
    static bool handshake(const Connection& c)
    {
        // With both ends in memory neither side can finish alone: each round lets every side
        // consume what the other just wrote. The cap turns a stalled handshake into false instead
        // of an endless loop.
        for (int round = 0; round < 10; ++round) {
            const int client = SSL_do_handshake(c.client);
            const int server = SSL_do_handshake(c.server);
            if (client == 1 && server == 1) {
                char byte;
                // The one-byte read makes the client process the tickets; with no application data
                // it fails, and ERR_clear_error drops whatever error that left queued.
                SSL_read(c.client, &byte, 1);
                ERR_clear_error();
                return true;
            }
        }
        return false;
    }
    static void mark(SSL_SESSION* session, const std::string& name)
    {
        // The ex_data owns the heap string; noteFreed deletes it when the session is freed.
        SSL_SESSION_set_ex_data(session, markerIndex, new std::string(name));
    }
    static std::set<std::string>& freed()
    {
        // Shared by every test of the suite and cleared in SetUp, so a test sees only the frees it
        // causes.
        static std::set<std::string> names;
        return names;
    }

    SSL_CTX* clientContext = nullptr;

private:
    static void noteFreed(void*, void* marker, CRYPTO_EX_DATA*, int, long, void*)
    {
        std::string* name = static_cast<std::string*>(marker);
        // Sessions never passed to mark, such as the client's, carry no marker and are ignored.
        if (name == nullptr)
            return;
        freed().insert(*name);
        delete name;
    }

    static int markerIndex;
};

// Stays -1 until SetUpTestSuite reserves the index.
int ServerSessionsTest::markerIndex = -1;

TEST_F(ServerSessionsTest, AnAttachedCacheResumesSessionsThatOpensslDoesNotKeep)
{
    // TLS 1.2 and TLS 1.3 with a cache, and TLS 1.3 without one as the case that must not resume.
    const struct {
        OpensslDefs::SERVER_METHOD method;
        bool withCache;
        int version;
    } cases[] = {
        {OpensslDefs::SERVER_TLS1_2, true, TLS1_2_VERSION},
        {OpensslDefs::SERVER_TLS, true, TLS1_3_VERSION},
        {OpensslDefs::SERVER_TLS, false, TLS1_3_VERSION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + (c.withCache ? " with a cache" : " without a cache"));
        orrin::smart_ptr<TestServerContext> context = tlstest::makeServerContext(c.method);
        // Sessions live by their id on the server, in our cache only.
        SSL_CTX_set_options(context->getContext(), SSL_OP_NO_TICKET);
        // SSL_SESS_CACHE_NO_INTERNAL keeps OpenSSL's own cache empty and SSL_OP_NO_TICKET drops
        // stateless tickets, so a resumption can come only through the context's callbacks and the
        // cache.
        SSL_CTX_set_session_cache_mode(context->getContext(), SSL_SESS_CACHE_SERVER | SSL_SESS_CACHE_NO_INTERNAL);
        // Made in every case, so the count check below also shows that an unattached cache stays
        // empty.
        orrin::smart_ptr<OpensslServerSessionCache> cache = orrin::smart_ptr<OpensslServerSessionCache>::create(8);
        if (c.withCache)
            context->setSessionCache(cache);

        const Connection first = connect(*context, nullptr);
        ASSERT_TRUE(handshake(first));
        EXPECT_EQ(c.version, SSL_version(first.server));
        EXPECT_EQ(0, SSL_session_reused(first.server));
        // The client's session, with a reference the test frees after offering it again.
        SSL_SESSION* offered = SSL_get1_session(first.client);
        EXPECT_EQ(c.withCache ? 1 : 0, cache->getSessionCount() > 0 ? 1 : 0);
        if (c.withCache) {
            // A cached session carries the context's timeout, the same 300000 the first test reads
            // from getSessionTimeout.
            EXPECT_EQ(300000, SSL_SESSION_get_timeout(SSL_get_session(first.server)));
        }

        const Connection second = connect(*context, offered);
        ASSERT_TRUE(handshake(second));
        // Both sides must agree: the server found the id in the cache, and the client saw its
        // session accepted.
        EXPECT_EQ(c.withCache ? 1 : 0, SSL_session_reused(second.server));
        EXPECT_EQ(c.withCache ? 1 : 0, SSL_session_reused(second.client));

        SSL_SESSION_free(offered);
        // SSL_free also frees each side's BIO end.
        for (const Connection& connection : {first, second}) {
            SSL_free(connection.client);
            SSL_free(connection.server);
        }
    }
}

TEST_F(ServerSessionsTest, ServerSessionsLiveAsLongAsTheirLastHolder)
{
    // Runs once without a cache, as the control, and once with one.
    for (bool withCache : {false, true}) {
        SCOPED_TRACE(withCache ? "with a cache" : "without a cache");
        // SetUp cleared the names only once for both rounds.
        freed().clear();
        orrin::smart_ptr<OpensslServerSessionCache> cache = orrin::smart_ptr<OpensslServerSessionCache>::create(8);
        {
            // The block ends the context and both connections before the checks after it.
            orrin::smart_ptr<TestServerContext> context = tlstest::makeServerContext(OpensslDefs::SERVER_TLS1_2);
            SSL_CTX_set_options(context->getContext(), SSL_OP_NO_TICKET);
            SSL_CTX_set_session_cache_mode(context->getContext(), SSL_SESS_CACHE_SERVER | SSL_SESS_CACHE_NO_INTERNAL);
            if (withCache)
                context->setSessionCache(cache);
            const Connection connection = connect(*context, nullptr);
            ASSERT_TRUE(handshake(connection));
            mark(SSL_get_session(connection.server), "server session");
            // A resumption takes the session from the cache and gives its
            // reference back with the connection.
            SSL_SESSION* offered = SSL_get1_session(connection.client);
            const Connection resumed = connect(*context, offered);
            ASSERT_TRUE(handshake(resumed));
            // Without a cache the second connection makes a fresh session instead.
            EXPECT_EQ(withCache ? 1 : 0, SSL_session_reused(resumed.server));
            SSL_SESSION_free(offered);
            for (const Connection& c : {connection, resumed}) {
                SSL_free(c.client);
                SSL_free(c.server);
            }
        }
        // Without a cache the callback kept nothing: the session went with
        // the connection and the context; with one, the cache keeps it.
        EXPECT_EQ(withCache ? std::set<std::string>{} : std::set<std::string>{"server session"}, freed());
        // Dropping the test's cache reference is expected to release the session as well; without
        // a cache the session was already freed and nothing changes.
        cache.release();
        EXPECT_EQ(std::set<std::string>{"server session"}, freed());
    }
}

} // namespace
