#ifndef ORRIN_X501_EDI_PARTY_NAME_H
#define ORRIN_X501_EDI_PARTY_NAME_H

#include "orrin_asn1_archiver.h"
#include "orrin_x501_directory_string.h"

#include <cstdint>

namespace orrin {

// The ediPartyName alternative of a general name: SEQUENCE {
// nameAssigner [0] DirectoryString OPTIONAL, partyName [1] DirectoryString }
// (both tags EXPLICIT, as the module's DirectoryString is a CHOICE).
class X501EdiPartyName : public Asn1Archiver {
public:
    // Presence bit of the flags word.
    static constexpr uint32_t NAME_ASSIGNER = 1;

    using Asn1Archiver::fromBer;

    X501EdiPartyName(const X501EdiPartyName& other);
    X501EdiPartyName& operator=(const X501EdiPartyName& other);
    // Decodes the EDIPartyName SEQUENCE at the parser's position.
    explicit X501EdiPartyName(Asn1Parser& parser);
    ~X501EdiPartyName() override;

    // Every bit of the mask is set in the flags.
    bool hasFields(uint32_t mask) const noexcept { return (flags & mask) == mask; }
    // The default directory string when absent.
    const X501DirectoryString& getNameAssigner() const noexcept { return nameAssigner; }
    const X501DirectoryString& getPartyName() const noexcept { return partyName; }

    // Any format error, a missing partyName included, raises
    // ErrorCode::MALFORMED_DATA "Invalid X.501 EdiPartyName.".
    void fromBer(Asn1Parser& parser) override;
    // The [0] only when the nameAssigner is present.
    Bytes toDer() const override;

private:
    uint32_t flags;
    X501DirectoryString nameAssigner;
    X501DirectoryString partyName;
};

} // namespace orrin

#endif
