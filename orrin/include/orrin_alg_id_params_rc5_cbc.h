#ifndef ORRIN_ALG_ID_PARAMS_RC5_CBC_H
#define ORRIN_ALG_ID_PARAMS_RC5_CBC_H

#include "orrin_asn1_archiver.h"

#include <cstdint>

namespace orrin {

// RC5-CBC-Parameters: SEQUENCE { version INTEGER (16), rounds INTEGER
// (8..127), blockSizeInBits INTEGER (64 or 128), iv OCTET STRING OPTIONAL }.
// An absent IV is a block of zeros; encoding always writes the IV.
class AlgIdParamsRc5Cbc : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    explicit AlgIdParamsRc5Cbc(const cbytes& der);

    // Only 16 (version 1.0); else ErrorCode::UNSUPPORTED "Unsupported
    // version number. specified = %d.".
    void setVersion(uint32_t value);
    uint32_t getVersion() const noexcept { return version; }
    // 8 to 127; else ErrorCode::UNSUPPORTED "Unsupported rounds. specified
    // = %d.".
    void setRounds(uint32_t value);
    uint32_t getRounds() const noexcept { return rounds; }
    // The block size, 64 or 128 bits; else ErrorCode::UNSUPPORTED
    // "Unsupported block size in bits. specified = %d.".
    void setBits(uint32_t value);
    uint32_t getBits() const noexcept { return blockSizeInBits; }
    // ErrorCode::INVALID_ARGUMENT "Initial vector is not 8 or 16 bytes."
    // for another length.
    const Bytes& getIv() const;

    // Any error inside, a value the setters refuse or an IV that is not one
    // block included, raises ErrorCode::MALFORMED_DATA "Invalid RC5-CBC
    // Algorithm parameter."; other exceptions pass unchanged.
    void fromBer(Asn1Parser& parser) override;
    // An IV that is not one block raises ErrorCode::MALFORMED_DATA "Invalid
    // initial vector size.".
    Bytes toDer() const override;

private:
    uint32_t blockOctets() const noexcept { return blockSizeInBits / 8; }

    uint32_t version = 16;
    uint32_t rounds = 0;
    uint32_t blockSizeInBits = 64;
    Bytes iv;
};

} // namespace orrin

#endif
