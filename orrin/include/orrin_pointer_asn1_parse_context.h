#ifndef ORRIN_POINTER_ASN1_PARSE_CONTEXT_H
#define ORRIN_POINTER_ASN1_PARSE_CONTEXT_H

#include "orrin_asn1_parse_context.h"
#include "orrin_cbytes.h"

#include <cstdint>

namespace orrin {

// Parse context over a memory block read in place; the block must outlive
// the context. A header is malformed when its identifier or length field is
// incomplete, its length form is 85-FF, its definite length is 0xFFFFFFFF or
// more, or header plus value would run past the budget or the block.
class PointerAsn1ParseContext : public Asn1ParseContext {
public:
    // Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    explicit PointerAsn1ParseContext(const cbytes& block);
    ~PointerAsn1ParseContext() override;

    FETCH_STATUS fetchTagAndLen() override;
    FETCH_STATUS skipTagAndLen() override;
    uint32_t read(uint8_t* buffer, uint32_t n) override;
    uint32_t skip(uint32_t n) override;

    // Octets of the block not taken yet.
    uint32_t getLeft() const noexcept { return left; }

private:
    // min(n, octets left, budget).
    uint32_t available(uint32_t n) const noexcept;

    const uint8_t* position;
    uint32_t left;
};

} // namespace orrin

#endif
