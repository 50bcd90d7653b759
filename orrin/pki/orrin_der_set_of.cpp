/*
 * Appends each stored element's DER in stored order and wraps them all under the given tag.
 */
#include "orrin_der_set_of.h"

#include "orrin_der_encoder.h"

namespace orrin {

Bytes DerSetOf::toDer(uint32_t tag32) const
{
    DerEncoder encoder;
    for (const Bytes& element : elements)
        encoder.append(element);
    return encoder.wrap(tag32).getBytes();
}

} // namespace orrin
