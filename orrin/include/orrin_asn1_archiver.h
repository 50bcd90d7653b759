#ifndef ORRIN_ASN1_ARCHIVER_H
#define ORRIN_ASN1_ARCHIVER_H

#include "orrin_asn1_parser.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_error_codes.h"
#include "orrin_exception.h"
#include "orrin_system.h"

namespace orrin {

// The interface of every ASN.1 structure: decoded from BER (a whole block,
// or at a parser's position inside an enclosing structure) and encoded to
// DER with DerEncoder. A class that overrides fromBer(Asn1Parser&) brings
// the block form back into scope with `using Asn1Archiver::fromBer;`.
class Asn1Archiver {
public:
    virtual ~Asn1Archiver();

    // Decodes one complete structure from the block: fromBer(Asn1Parser&)
    // over a parser of the block, then Asn1Parser::terminate, so octets after
    // the structure raise "Incomplete ASN.1" (not replaced by the
    // structure's own message).
    virtual void fromBer(const cbytes& der);
    // Decodes the structure at the parser's position.
    virtual void fromBer(Asn1Parser& parser) = 0;
    virtual Bytes toDer() const = 0;
    // An encoding for output; toDer unless a class must keep an order that
    // toDer would sort.
    virtual Bytes toBer() const;

protected:
    // Runs decode(); a recoverable application error it raises (every ASN.1
    // format, tag and value error) becomes ErrorCode::MALFORMED_DATA with
    // the structure's own message; other exceptions pass unchanged.
    template <class Decode>
    static void decodeGuarded(const char* message, Decode&& decode)
    {
        try {
            decode();
        } catch (const recoverable_application_error_exception&) {
            ORRIN_RAISE(ErrorCode::MALFORMED_DATA, message);
        }
    }
};

} // namespace orrin

#endif
