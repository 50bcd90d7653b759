#ifndef ORRIN_PKCS9_TYPE_H
#define ORRIN_PKCS9_TYPE_H

#include "orrin_cbytes.h"

namespace orrin {

// The PKCS#9 attribute types the library reads and writes, each as the
// content octets of its OBJECT IDENTIFIER. Constant-initialised views of
// static octets.
class Pkcs9Type {
public:
    static const cbytes EXTENSION_REQUEST; // 1.2.840.113549.1.9.14

    Pkcs9Type() = delete;
};

} // namespace orrin

#endif
