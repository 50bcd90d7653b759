#include "orrin_openssl_system.h"

#include "orrin_bytes.h"
#include "orrin_openssl_engine.h"
#include "orrin_randomizer.h"
#include "orrin_system.h"
#include "orrin_thread.h"

#include <openssl/crypto.h>
#include <openssl/engine.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <cstdlib>
#include <mutex>

namespace orrin {

int32_t OpensslSystem::g_contextIndex = -1;
int32_t OpensslSystem::g_sessionIndex = -1;
int32_t OpensslSystem::g_engineIndex = -1;
int32_t OpensslSystem::g_rsaKeyIndex = -1;
int32_t OpensslSystem::g_dsaKeyIndex = -1;

namespace {

// The engine's functional reference, held for the life of the process and
// given back at exit, before OpenSSL's own clean-up (registered earlier, so
// run later) frees its list of engines: otherwise the engine, its methods and
// its object would outlive OpenSSL and never be freed.
ENGINE* registeredEngine = nullptr;

void releaseEngine()
{
    ENGINE_finish(registeredEngine);
    registeredEngine = nullptr;
}

// Seed bytes handed to OpenSSL when it lacks entropy of its own.
constexpr uint32_t SEED_LENGTH = 4096;

// One index of an OpenSSL object class, stored before it is tested so that
// a failure leaves the earlier indexes as they were.
void allocateIndex(int32_t* index, int objectClass, const char* failure)
{
    *index = CRYPTO_get_ex_new_index(objectClass, 0, nullptr, nullptr, nullptr, nullptr);
    if (*index < 0)
        ORRIN_RAISE(ErrorCode::INIT_FAILED, failure);
}

} // namespace

void OpensslSystem::initialize()
{
    // Indexes allocated again would strand the objects already stored under
    // the old ones; a failed start-up may be tried again.
    static std::once_flag started;
    std::call_once(started, &OpensslSystem::start);
}

void OpensslSystem::start()
{
    if (OPENSSL_init_ssl(0, nullptr) != 1)
        ORRIN_RAISE(ErrorCode::INIT_FAILED, "Failed at SSL_library_init().");
    RAND_poll();
    if (RAND_status() == 0) {
        // Seed material is key material: it comes from the system's
        // cryptographic source, never from the traffic-field generator.
        // Secure bytes are wiped when released, on every path.
        smart_ptr<Randomizer> randomizer = System::getSecureRandomizer();
        Bytes seed;
        seed.setSecure(true);
        seed.resize(SEED_LENGTH);
        randomizer->generate(seed.wdata(), SEED_LENGTH);
        RAND_seed(seed.data(), SEED_LENGTH);
    }
    allocateIndex(&g_contextIndex, CRYPTO_EX_INDEX_SSL_CTX, "Failed at SSL_CTX_get_ex_new_index.");
    allocateIndex(&g_sessionIndex, CRYPTO_EX_INDEX_SSL, "Failed at SSL_get_ex_new_index.");
    allocateIndex(&g_engineIndex, CRYPTO_EX_INDEX_ENGINE, "Failed at ENGINE_get_ex_new_index.");
    allocateIndex(&g_rsaKeyIndex, CRYPTO_EX_INDEX_RSA, "Failed at RSA_get_ex_new_index.");
    allocateIndex(&g_dsaKeyIndex, CRYPTO_EX_INDEX_DSA, "Failed at DSA_get_ex_new_index.");
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    // The engine stays findable by its id until the process ends.
    registeredEngine = OpensslEngine::registerEngine();
    std::atexit(releaseEngine);
    // Each of our threads frees its random generators and error queue when
    // it ends, before a pool that waits for it lets the process exit.
    Thread::addEndHook(&OPENSSL_thread_stop);
}

void OpensslSystem::finalize()
{}

} // namespace orrin
