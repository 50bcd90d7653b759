#ifndef VEXAL_TLS_CREDENTIAL_H
#define VEXAL_TLS_CREDENTIAL_H

#include "orrin_openssl_server_context.h"

namespace vexal {

// The TLS server credential of the whole run: an RSA-2048 key pair and a
// certificate that key issued to itself, valid for one year from its making,
// installed in one TLS server context that every TLS session of the run
// uses. Both are made at the first TLS session of the run, under one lock,
// so concurrent first uses wait and only one key is ever generated; once
// made they live until the process ends and are only read.
//
// One context serves the whole run because making an OpenSSL context costs
// about as much as a whole in-process TLS conversation; the context keeps
// no sessions of its own (nothing is ever resumed: every TLS session starts
// with a full handshake), so a conversation looks the same on the wire as
// with a context of its own.
class TlsCredential {
public:
    // The run's TLS server context (flexible TLS server method) holding the
    // credential, made first when the run has none. A failed key
    // generation, certificate or context leaves the run without one, so the
    // next TLS session tries again; the failure passes unchanged.
    static orrin::OpensslServerContextPtr serverContext();
};

} // namespace vexal

#endif
