#ifndef ORRIN_RSA_PARALLEL_KEY_GENERATOR_H
#define ORRIN_RSA_PARALLEL_KEY_GENERATOR_H

#include "orrin_pkcs8_rsa_private_key.h"
#include "orrin_rsa_key_generator.h"
#include "orrin_runnable.h"
#include "orrin_smart_ptr.h"
#include "orrin_surrender.h"
#include "orrin_thread_pool.h"

#include <cstdint>

namespace orrin {

// Makes an RSA key pair (e = 65537) with several threads of a pool: n
// runnables search one shared RsaKeyGenerator, and generate() returns as
// soon as one of them has completed the pair, while the others stop within
// their current prime search. The runnables hold the generator, so it lives
// until the last of them has ended, even after this object is gone.
//
// One generate() at a time per object, and a new one only after the
// runnables of the previous call have ended.
class RsaParallelKeyGenerator {
public:
    // One searcher: runs the shared generator's generate and drops its
    // result (a failure is the pool's to log).
    class KeyGenerator : public Runnable {
    public:
        // An empty pointer raises ErrorCode::ARGUMENT_REQUIRED without a
        // message.
        explicit KeyGenerator(const RsaKeyGeneratorPtr& generator);
        ~KeyGenerator() override;
        void run() override;

    private:
        RsaKeyGeneratorPtr generator;
    };

    // A new generator with e = 65537 and no Surrender.
    RsaParallelKeyGenerator();
    virtual ~RsaParallelKeyGenerator();

    // The modulus length (the generator's setBits).
    void setBits(uint32_t bits) noexcept;
    // Holds the Surrender, or a new ManualSurrender for an empty pointer, and
    // gives it to the generator. Its owner cancels the generation from any
    // thread by surrendering it.
    void setSurrender(const smart_ptr<Surrender>& surrender);

    // Resets the generator and searches with n runnables on the pool (in the
    // calling thread when n < 2), waiting until the pair is complete or every
    // runnable has ended. Raises ErrorCode::OPERATION_CANCELLED "Canceled to
    // generate an RSA key pair." when the Surrender stopped the search, and
    // ErrorCode::INIT_FAILED "Unable to generate an RSA key pair." when every
    // runnable ended without the pair; errors of ThreadPool::assign and of
    // the generator in the calling thread pass through.
    Pkcs8RsaPrivateKey generate(ThreadPool& pool, uint32_t n);

private:
    // Waits, for i = 1 .. n, until i threads of the list have ended, and stops
    // as soon as the pair is complete.
    void awaitPair(const List<ThreadPtr>& threads) const;

    RsaKeyGeneratorPtr generator;
    smart_ptr<Surrender> surrender;
};

} // namespace orrin

#endif
