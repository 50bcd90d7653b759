#ifndef VEXAL_TLS_CREDENTIAL_H
#define VEXAL_TLS_CREDENTIAL_H

#include "orrin_openssl_server_context.h"

namespace vexal {

// The TLS server credential of the whole run: an RSA-2048 key pair and a
// certificate that key issued to itself, valid for one year from its making.
// It is made at the first TLS session of the run, under its own lock, so
// concurrent first uses wait and only one key is ever generated; once made
// it lives until the process ends and is only read.
class TlsCredential {
public:
    // A new TLS server context (flexible TLS server method) holding the
    // credential, made first when the run has none. A failed key generation
    // or certificate leaves the run without a credential, so the next TLS
    // session tries again; the failure passes unchanged.
    static orrin::OpensslServerContextPtr newServerContext();
};

} // namespace vexal

#endif
