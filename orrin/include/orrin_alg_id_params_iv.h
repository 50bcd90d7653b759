#ifndef ORRIN_ALG_ID_PARAMS_IV_H
#define ORRIN_ALG_ID_PARAMS_IV_H

#include "orrin_asn1_archiver.h"

namespace orrin {

// The parameters of a block cipher in CBC mode that are the initial vector
// alone: an OCTET STRING (AES-CBC takes any length here). Subclasses name
// their cipher and restrict the IV's length.
class AlgIdParamsIv : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    // An empty IV.
    AlgIdParamsIv() = default;
    // Decodes the block; it must be one OCTET STRING.
    explicit AlgIdParamsIv(const cbytes& der);
    ~AlgIdParamsIv() override;

    // Reads the OCTET STRING through setIv. Any error inside, an IV that
    // setIv refuses included, raises ErrorCode::MALFORMED_DATA "Invalid %s
    // AlgorithmIdParameter" with getName; other exceptions pass unchanged.
    void fromBer(Asn1Parser& parser) override;
    // OCTET STRING of getIv.
    Bytes toDer() const override;
    // The cipher's name in error messages.
    virtual const char* getName() const;
    virtual void setIv(const Bytes& value);
    virtual const Bytes& getIv() const;

private:
    Bytes iv;
};

} // namespace orrin

#endif
