#ifndef ORRIN_VERIFIER_H
#define ORRIN_VERIFIER_H

#include "orrin_cbytes.h"
#include "orrin_noncopyable.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// Checks a signature over a message fed in pieces, or over a digest computed
// elsewhere. Implementations are configured first (a key, and an algorithm
// where they take one), then serve one message after another: init() starts
// a message, update() feeds it and verify() closes it with the answer. One
// caller at a time; no lock is taken.
class Verifier : private noncopyable {
public:
    virtual ~Verifier();

    // Starts a new message, dropping one in progress.
    virtual void init() = 0;

    // Feeds `length` bytes at `data`. Null data with a non-zero length raises
    // ErrorCode::ARGUMENT_REQUIRED.
    virtual void update(const uint8_t* data, uint32_t length) = 0;

    // Feeds the bytes of the view, as the pointer form does.
    virtual void update(const cbytes& data);

    // Finishes the digest of the message and tells whether `signature` is a
    // valid signature of it under the key.
    virtual bool verify(const cbytes& signature) = 0;

    // Tells whether `signature` is a valid signature of `digest`, a digest
    // computed elsewhere; the message fed so far is not looked at.
    virtual bool verify(const cbytes& digest, const cbytes& signature) = 0;
};

typedef smart_ptr<Verifier> VerifierPtr;

} // namespace orrin

#endif
