#ifndef ORRIN_X509_EXTENSION_TYPE_H
#define ORRIN_X509_EXTENSION_TYPE_H

#include "orrin_cbytes.h"

namespace orrin {

// The certificate extension types the library reads and rewrites, each as
// the content octets of its OBJECT IDENTIFIER. Constant-initialised views
// of static octets.
class X509ExtensionType {
public:
    static const cbytes SUBJECT_KEY_ID;       // 2.5.29.14
    static const cbytes AUTHORITY_KEY_ID;     // 2.5.29.35
    static const cbytes OLD_AUTHORITY_KEY_ID; // 2.5.29.1

    X509ExtensionType() = delete;
};

} // namespace orrin

#endif
