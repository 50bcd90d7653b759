#ifndef ORRIN_DER_SET_OF_H
#define ORRIN_DER_SET_OF_H

#include "orrin_bytes.h"
#include "orrin_set.h"

#include <cstdint>

namespace orrin {

// Collects the encodings of the elements of a SET OF and writes them in the
// order DER requires: ascending by unsigned octet-wise comparison (a proper
// prefix first). Identical encodings are written once, since a set holds
// each value once.
class DerSetOf {
public:
    // Adds the complete encoding (identifier, length, contents) of one
    // element.
    void add(const Bytes& encoding) { elements.insert(encoding); }
    size_t size() const noexcept { return elements.size(); }
    // The elements in DER order inside one TLV of tag32 (a SET, or an
    // IMPLICIT tag in its place).
    Bytes toDer(uint32_t tag32) const;

private:
    Set<Bytes> elements;
};

} // namespace orrin

#endif
