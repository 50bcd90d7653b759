/*
 * Generates an RSA key pair with exponent 65537 by running n copies of one shared RsaKeyGenerator
 * search on a thread pool, or the search inline when n is below 2. A Surrender is always installed
 * first, so the searcher that completes the pair can stop the rest. Afterwards the outcome is told
 * apart as complete, cancelled or failed.
 */
#include "orrin_rsa_parallel_key_generator.h"

#include "orrin_manual_surrender.h"
#include "orrin_system.h"
#include "orrin_thread.h"

namespace orrin {

namespace {

constexpr int64_t PUBLIC_EXPONENT = 65537;

} // namespace

RsaParallelKeyGenerator::KeyGenerator::KeyGenerator(const RsaKeyGeneratorPtr& generator) : generator(generator)
{
    if (!generator) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
}

RsaParallelKeyGenerator::KeyGenerator::~KeyGenerator() = default;

void RsaParallelKeyGenerator::KeyGenerator::run()
{
    generator->generate();
}

RsaParallelKeyGenerator::RsaParallelKeyGenerator() : generator(smart_ptr<RsaKeyGenerator>::create())
{
    generator->setPublicExponent(BigIntCore(PUBLIC_EXPONENT));
}

RsaParallelKeyGenerator::~RsaParallelKeyGenerator() = default;

void RsaParallelKeyGenerator::setBits(uint32_t bits) noexcept
{
    generator->setBits(bits);
}

void RsaParallelKeyGenerator::setSurrender(const smart_ptr<Surrender>& surrender)
{
    // A null argument gets a fresh ManualSurrender, so the generator always has one through which
    // to signal completion and cancellation.
    this->surrender = surrender ? surrender : smart_ptr<Surrender>(smart_ptr<ManualSurrender>::create());
    generator->setSurrender(this->surrender);
}

Pkcs8RsaPrivateKey RsaParallelKeyGenerator::generate(ThreadPool& pool, uint32_t n)
{
    if (!surrender) {
        setSurrender(smart_ptr<Surrender>());
    }
    // Reset clears the earlier primes and reopens the Surrender, which the last completed search
    // left finished.
    generator->reset();
    if (n < 2) {
        generator->generate();
    } else {
        List<ThreadPtr> threads;
        for (uint32_t i = 0; i < n; ++i) {
            threads.push_back(pool.assign(RunnablePtr(smart_ptr<KeyGenerator>::create(generator))));
        }
        awaitPair(threads);
    }
    if (generator->getState() != RsaKeyGenerator::COMPLETE) {
        if (surrender->isSurrendered()) {
            ORRIN_RAISE(ErrorCode::OPERATION_CANCELLED, "Canceled to generate an RSA key pair.");
        }
        ORRIN_RAISE(ErrorCode::INIT_FAILED, "Unable to generate an RSA key pair.");
    }
    Pkcs8RsaPrivateKey pair;
    pair.setPrivateKey(generator->build());
    return pair;
}

void RsaParallelKeyGenerator::awaitPair(const List<ThreadPtr>& threads) const
{
    // Each pass joins with a count that grows by one. The loop returns as soon as the pair is
    // complete, without waiting for the remaining searchers.
    for (uint32_t ended = 1; ended <= threads.size(); ++ended) {
        Thread::join(threads, ended, Thread::INFINITE);
        if (generator->getState() == RsaKeyGenerator::COMPLETE) {
            return;
        }
    }
}

} // namespace orrin
