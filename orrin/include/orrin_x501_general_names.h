#ifndef ORRIN_X501_GENERAL_NAMES_H
#define ORRIN_X501_GENERAL_NAMES_H

#include "orrin_asn1_archiver.h"
#include "orrin_list.h"
#include "orrin_x501_dn.h"
#include "orrin_x501_general_name.h"

namespace orrin {

// GeneralNames: SEQUENCE OF GeneralName, in the order read or added. Copies
// share the list until one of them changes it.
class X501GeneralNames : public Asn1Archiver, public List<X501GeneralName> {
public:
    using Asn1Archiver::fromBer;

    X501GeneralNames();
    X501GeneralNames(const X501GeneralNames& other);
    X501GeneralNames& operator=(const X501GeneralNames& other);
    ~X501GeneralNames() override;

    // Appends a directoryName holding a copy of the name.
    void addDirectoryName(const X501Dn& name);

    // Replaces the list. Any format error raises ErrorCode::MALFORMED_DATA
    // "Invalid X.501 GeneralNames.".
    void fromBer(Asn1Parser& parser) override;
    // SEQUENCE of every name's DER in list order; a name without an
    // alternative raises X501GeneralName::toDer's error.
    Bytes toDer() const override;
};

} // namespace orrin

#endif
