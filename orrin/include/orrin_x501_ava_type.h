#ifndef ORRIN_X501_AVA_TYPE_H
#define ORRIN_X501_AVA_TYPE_H

#include "orrin_cbytes.h"

namespace orrin {

// The attribute types of distinguished names that the library names, each
// as the content octets of its OBJECT IDENTIFIER (no tag, no length). The
// views point at static octets and are constant-initialised, so they may be
// used by other static objects.
class X501AvaType {
public:
    static const cbytes COMMON_NAME;              // 2.5.4.3
    static const cbytes LOCALITY_NAME;            // 2.5.4.7
    static const cbytes STATE_OR_PROVINCE_NAME;   // 2.5.4.8
    static const cbytes ORGANIZATION_NAME;        // 2.5.4.10
    static const cbytes ORGANIZATIONAL_UNIT_NAME; // 2.5.4.11
    static const cbytes COUNTRY_NAME;             // 2.5.4.6
    static const cbytes STREET_ADDRESS;           // 2.5.4.9
    static const cbytes DOMAIN_COMPONENT;         // 0.9.2342.19200300.100.1.25
    static const cbytes SERIAL_NUMBER;            // 2.5.4.5
    static const cbytes TITLE;                    // 2.5.4.12
    static const cbytes POSTAL_CODE;              // 2.5.4.17
    static const cbytes EMAIL_ADDRESS;            // 1.2.840.113549.1.9.1
    static const cbytes DN_QUALIFIER;             // 2.5.4.46
    static const cbytes SURNAME;                  // 2.5.4.4
    static const cbytes GIVEN_NAME;               // 2.5.4.42
    static const cbytes INITIALS;                 // 2.5.4.43
    static const cbytes GENERATION_QUALIFIER;     // 2.5.4.44
    static const cbytes NAME;                     // 2.5.4.41
    static const cbytes USER_ID;                  // 0.9.2342.19200300.100.1.1

    X501AvaType() = delete;
};

} // namespace orrin

#endif
