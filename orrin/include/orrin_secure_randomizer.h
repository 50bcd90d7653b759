#ifndef ORRIN_SECURE_RANDOMIZER_H
#define ORRIN_SECURE_RANDOMIZER_H

#include "orrin_randomizer.h"

namespace orrin {

// Random bytes from the system's cryptographic source (getrandom), for key
// material, primes, padding, nonces and certificate serials. Stateless, so
// any number of threads may draw at once. Waits for the system's pool to be
// initialised at boot; interrupted and short reads are continued.
class SecureRandomizer : public Randomizer {
public:
    using Randomizer::generate;
    // A null buffer with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED; a failure of the
    // source raises recoverable_system_exception ErrorCode::SYSCALL_FAILED naming getrandom().
    uint32_t generate(uint8_t* buffer, uint32_t length) override;
};

} // namespace orrin

#endif
