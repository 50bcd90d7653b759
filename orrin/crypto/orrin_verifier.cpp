/*
 * Forwards a byte view to the pointer-and-length update.
 */
#include "orrin_verifier.h"

namespace orrin {

Verifier::~Verifier() = default;

void Verifier::update(const cbytes& data)
{
    update(data.data, data.length);
}

} // namespace orrin
