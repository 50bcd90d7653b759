#ifndef ORRIN_OPENSSL_SYSTEM_H
#define ORRIN_OPENSSL_SYSTEM_H

#include <cstdint>

namespace orrin {

// The TLS library's one-time start-up and the process-wide extra-data
// indexes under which the TLS layer attaches its own objects to OpenSSL
// objects. The indexes are -1 until initialize has allocated them and never
// change afterwards, so they are read without a lock.
class OpensslSystem {
public:
    // SSL_CTX: the server context object that owns the context.
    static int32_t g_contextIndex;
    // SSL: allocated and left free for connection objects.
    static int32_t g_sessionIndex;
    // ENGINE: the engine object of the library's engine.
    static int32_t g_engineIndex;
    // RSA and DSA: the key binding of an engine-backed key.
    static int32_t g_rsaKeyIndex;
    static int32_t g_dsaKeyIndex;

    // Starts OpenSSL once per process, on the main thread before any other
    // thread reaches the TLS layer: initialises the library, seeds its random
    // generator from the process's secure randomizer when OpenSSL reports too
    // little entropy, allocates the five indexes and loads the error texts.
    // Calls after the first successful one do nothing. Failures raise
    // ErrorCode::INIT_FAILED ("Failed at SSL_library_init()." or "Failed at
    // <class>_get_ex_new_index."); a missing randomizer ErrorCode::ILLEGAL_STATE.
    static void initialize();
    // The counterpart called before the program exits; OpenSSL cleans up
    // after itself at exit, so there is nothing to undo.
    static void finalize();

    OpensslSystem() = delete;

private:
    // The body of initialize, run once.
    static void start();
};

} // namespace orrin

#endif
