#ifndef ORRIN_RSA_KEY_GENERATOR_H
#define ORRIN_RSA_KEY_GENERATOR_H

#include "orrin_big_int_core.h"
#include "orrin_noncopyable.h"
#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_primitive_mutex.h"
#include "orrin_randomizer.h"
#include "orrin_smart_ptr.h"
#include "orrin_surrender.h"

#include <atomic>
#include <cstdint>

namespace orrin {

// The state of one search for an RSA key pair that several threads may run
// at once: each thread in generate() draws primes on its own, and the first
// two acceptable, different primes that any of them finds become p and q
// (p the larger). Used alone, generate() then build() makes a key in the
// calling thread.
//
// State: 0 no prime kept, 1 p kept, 2 p and q kept (final until reset). It
// changes only under the object's mutex, together with p and q, and is read
// atomically without it. The Surrender, when one is held, is shared with the
// owner: the completing searcher moves it from 0 to 2, its owner may move
// it to 1 to cancel; either stops the other searchers, within their current
// prime search.
//
// Calling order: setBits, setPublicExponent, optionally setSurrender and
// setRandomizer, reset; generate in any number of threads; build once
// getState() is 2. The setters and reset are called only while no generate
// runs.
class RsaKeyGenerator : public noncopyable {
public:
    // The values of getState().
    enum STATE : int32_t { EMPTY = 0, ONE_PRIME = 1, COMPLETE = 2 };

    // State 0, the system's cryptographic source as randomizer, no
    // Surrender, bits and e 0.
    RsaKeyGenerator();
    virtual ~RsaKeyGenerator();

    // The modulus length; primes have bits / 2 bits, the modulus exactly
    // twice that.
    void setBits(uint32_t bits) noexcept { this->bits = bits; }
    // An e that is even or below 3 raises ErrorCode::INVALID_ARGUMENT
    // "Invalid RSA public exponent." (no prime would do).
    void setPublicExponent(const BigIntCore& e);
    // Replaces the held Surrender; an empty pointer holds none.
    void setSurrender(const smart_ptr<Surrender>& surrender) { this->surrender = surrender; }
    // The source of every prime candidate. Draws from it are serialised by
    // the generator, so a source that is not thread-safe may be shared by
    // the searchers.
    void setRandomizer(const RandomizerPtr& randomizer) { this->randomizer = randomizer; }

    // State 0, p and q cleared, a completion mark (2) of the Surrender set
    // back to 0; a cancellation (1) stays.
    void reset();
    int32_t getState() const noexcept;

    // Searches until the pair is complete (true) or the Surrender stops the
    // search (false, state, p and q as they were). True at once, without
    // drawing, when the state is already 2. An empty randomizer raises
    // ErrorCode::ILLEGAL_STATE "Null pointer exception."; fewer than 4 bits
    // raise "BitLength < 2" (ErrorCode::ARGUMENT_REQUIRED).
    bool generate();

    // The key of p, q and e. Before state 2 raises ErrorCode::ILLEGAL_STATE
    // "No rsa keypair generated.".
    Pkcs1RsaPrivateKey build() const;

private:
    // The decision under the mutex: an acceptable prime becomes p in state
    // 0, or q when it differs from p in state 1 (completing the pair and
    // marking the Surrender finished). Returns the state after it.
    int32_t offer(const BigIntCore& prime, bool acceptable, Surrender* stop);

    std::atomic<int32_t> state;
    RandomizerPtr randomizer;
    smart_ptr<Surrender> surrender;
    PrimitiveMutex mutex;
    // Serialises the searchers' draws from the one randomizer.
    PrimitiveMutex drawLock;
    uint32_t bits;
    BigIntCore p;
    BigIntCore q;
    BigIntCore e;
};

using RsaKeyGeneratorPtr = smart_ptr<RsaKeyGenerator>;

} // namespace orrin

#endif
