#ifndef ORRIN_XSYSTEM_H
#define ORRIN_XSYSTEM_H

#include "orrin_crypto_service_selector.h"
#include "orrin_noncopyable.h"
#include "orrin_smart_ptr.h"
#include "orrin_thread_pool.h"

namespace orrin {

// The process-wide singleton of the cryptographic layer, beside System: the
// crypto service selector through which every cipher key reaches its
// operations (with the standard provider as its one provider) and the thread
// pool of the parallel RSA key generation.
//
// The selector is built during static initialisation, before main (by its
// first caller, also one running in another file's static initialisation),
// without using any other singleton, and is only read afterwards; the pool is
// made on first use under the System lock.
class Xsystem : private noncopyable {
public:
    // The process selector, read without a lock; never empty.
    static smart_ptr<CryptoServiceSelector> getCryptoServiceSelector();

    // The key-generation pool, made on the first call under the System lock
    // (no minimum, no practical maximum; idle threads leave it at once);
    // every call returns the same pool.
    static smart_ptr<ThreadPool> getThreadPool();

    // Releases the pool (the selector goes after it, at exit).
    ~Xsystem();

private:
    Xsystem();

    static Xsystem xsystem;

    smart_ptr<ThreadPool> pool;
};

} // namespace orrin

#endif
