#ifndef ORRIN_COMPANION_OSTREAM_H
#define ORRIN_COMPANION_OSTREAM_H

#include "orrin_ostream.h"
#include "orrin_two_way_session.h"

namespace orrin {

// An output stream that writes into a two-way session, which it keeps alive
// until it is destroyed; closing the stream closes the session.
class CompanionOstream : public Ostream {
public:
    // A null session raises ErrorCode::ARGUMENT_REQUIRED "Two-way context is required.".
    explicit CompanionOstream(TwoWaySessionPtr session);

    // The session's write; 0 for a length of 0 without touching it.
    uint32_t post(const uint8_t* data, uint32_t length) override;
    void close() override;
    void flush() override;

private:
    TwoWaySessionPtr session;
};

} // namespace orrin

#endif
