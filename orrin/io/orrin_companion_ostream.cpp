/*
 * Writes, flushes and closes through a two-way session, which must be present when the stream is
 * built.
 */
#include "orrin_companion_ostream.h"

#include "orrin_system.h"

namespace orrin {

CompanionOstream::CompanionOstream(TwoWaySessionPtr twoWay) : session(twoWay)
{
    if (session.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Two-way context is required.");
}

uint32_t CompanionOstream::post(const uint8_t* data, uint32_t length)
{
    // An empty post returns 0 without calling the session.
    if (length == 0)
        return 0;
    return session->write(data, length);
}

void CompanionOstream::close()
{
    session->close(true);
}

void CompanionOstream::flush()
{
    session->flush();
}

} // namespace orrin
