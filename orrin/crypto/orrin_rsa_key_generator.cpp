/*
 * Finds the two primes of an RSA key, with any number of threads calling generate() on one
 * generator at once. Each searcher draws candidates through SerialisedDraws, so the shared
 * randomizer serves one draw at a time. Each prime goes to offer(), which under the mutex moves
 * the state from EMPTY to ONE_PRIME to COMPLETE. The searcher that completes the pair calls
 * finish() on the Surrender, which stops the others. build() needs COMPLETE, and reset() starts a
 * new search.
 */
#include "orrin_rsa_key_generator.h"

#include "orrin_big_int.h"
#include "orrin_rsa_util.h"
#include "orrin_scoped_lock.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// The generator's randomizer as its searchers see it: one draw at a time,
// whatever the source.
class SerialisedDraws : public Randomizer {
public:
    SerialisedDraws(Randomizer& source, Locking& lock) : source(source), lock(lock) {}

    using Randomizer::generate;
    // Holds drawLock for the whole draw, so concurrent searchers never interleave calls into the
    // source.
    uint32_t generate(uint8_t* buffer, uint32_t length) override
    {
        ScopedLock hold(lock);
        return source.generate(buffer, length);
    }

private:
    Randomizer& source;
    Locking& lock;
};

} // namespace

RsaKeyGenerator::RsaKeyGenerator() : state(EMPTY), randomizer(System::getSecureRandomizer()), bits(0)
{
    p.setSecure(true);
    q.setSecure(true);
}

RsaKeyGenerator::~RsaKeyGenerator() = default;

void RsaKeyGenerator::setPublicExponent(const BigIntCore& e)
{
    RsaUtil::checkPublicExponent(e);
    this->e = e;
}

void RsaKeyGenerator::reset()
{
    state.store(EMPTY);
    p.clear();
    q.clear();
    if (surrender) {
        surrender->reopen();
    }
}

int32_t RsaKeyGenerator::getState() const noexcept
{
    return state.load();
}

bool RsaKeyGenerator::generate()
{
    BigIntCore candidate;
    candidate.setSecure(true);
    BigIntCore below;
    below.setSecure(true);
    BigIntCore gcd;
    gcd.setSecure(true);
    const uint32_t half = bits / 2;
    const smart_ptr<Surrender> stop = surrender;
    const RandomizerPtr source = randomizer;
    if (!source) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    }
    // A key that is already complete is reported without drawing, so a searcher that starts late
    // does no work.
    if (getState() == COMPLETE) {
        return true;
    }
    SerialisedDraws draws(*source, drawLock);
    while (true) {
        // The search polls the Surrender itself, so a cancellation or another
        // searcher's completion stops it within the current prime.
        if (!RsaUtil::generatePrime(candidate, half, draws, stop.peek()) || (stop && stop->isSurrendered())) {
            return false;
        }
        below = candidate;
        below.subtract(1u);
        gcd = below.gcd(e);
        // A prime that fails the gcd test is still offered, marked not acceptable. The returned
        // state then tells this searcher whether another one has already completed the pair.
        if (offer(candidate, gcd.equals(1), stop.peek()) == COMPLETE) {
            return true;
        }
    }
}

int32_t RsaKeyGenerator::offer(const BigIntCore& prime, bool acceptable, Surrender* stop)
{
    ScopedLock hold(mutex);
    const int32_t now = state.load();
    if (acceptable && now == EMPTY) {
        p = prime;
        state.store(ONE_PRIME);
        return ONE_PRIME;
    }
    // A second prime equal to p is refused, since p = q gives no valid key. After the swap the
    // larger prime always ends up in p.
    if (acceptable && now == ONE_PRIME && prime.compare(p) != 0) {
        q = prime;
        if (p.compare(q) < 0) {
            p.swap(q);
        }
        state.store(COMPLETE);
        if (stop != nullptr) {
            stop->finish();
        }
        return COMPLETE;
    }
    return now;
}

Pkcs1RsaPrivateKey RsaKeyGenerator::build() const
{
    if (getState() != COMPLETE) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "No rsa keypair generated.");
    }
    return RsaUtil::buildPrivateKey(BigInt(p), BigInt(q), BigInt(e));
}

} // namespace orrin
