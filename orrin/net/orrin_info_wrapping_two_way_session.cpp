/*
 * Wraps another two-way session and forwards every I/O call to it, changing only the peer host
 * information when a host name is set. close drops the wrapped session before closing it. After
 * that, every forwarding method raises ILLEGAL_STATE through requireSession.
 */
#include "orrin_info_wrapping_two_way_session.h"

#include "orrin_inet_name_port.h"
#include "orrin_system.h"

namespace orrin {

// A null session is rejected; hostName starts null, so pryInfo passes every key through until a
// name is set.
InfoWrappingTwoWaySession::InfoWrappingTwoWaySession(TwoWaySessionPtr wrapped)
    : session(wrapped), hostName(static_cast<const char*>(nullptr))
{
    if (session.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

const TwoWaySessionPtr& InfoWrappingTwoWaySession::requireSession() const
{
    if (session.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Session has already been closed.");
    return session;
}

// The member is cleared before closing, so a second close does nothing and the wrapper counts as
// closed even if the inner close raises.
void InfoWrappingTwoWaySession::close(bool flag)
{
    if (session.isNull())
        return;
    TwoWaySessionPtr held = session;
    session = TwoWaySessionPtr();
    held->close(flag);
}

void InfoWrappingTwoWaySession::shutdown()
{
    requireSession()->shutdown();
}

uint32_t InfoWrappingTwoWaySession::readOnce(uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status)
{
    return requireSession()->readOnce(buf, len, events, status);
}

uint32_t InfoWrappingTwoWaySession::writeOnce(const uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status)
{
    return requireSession()->writeOnce(buf, len, events, status);
}

void InfoWrappingTwoWaySession::flushOnce(uint32_t* events, STATUS* status)
{
    requireSession()->flushOnce(events, status);
}

uint32_t InfoWrappingTwoWaySession::read(uint8_t* buf, uint32_t len)
{
    return requireSession()->read(buf, len);
}

uint32_t InfoWrappingTwoWaySession::write(const uint8_t* buf, uint32_t len)
{
    return requireSession()->write(buf, len);
}

void InfoWrappingTwoWaySession::flush()
{
    requireSession()->flush();
}

// A null out raises before the closed state is checked.
bool InfoWrappingTwoWaySession::pryInfo(INFO key, void* out) const
{
    if (out == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const TwoWaySessionPtr& wrapped = requireSession();
    if (!hostName.isNull()) {
        // With a host name set, the peer host comes from it and the name-port pairs it with the
        // wrapped peer port, failing if that port is unavailable.
        if (key == INFO_PEER_HOST) {
            *static_cast<String*>(out) = hostName;
            return true;
        }
        if (key == INFO_PEER_NAME_PORT) {
            uint16_t port = 0;
            if (!wrapped->pryInfo(INFO_PEER_PORT, &port))
                return false;
            *static_cast<InetNamePort*>(out) = InetNamePort(hostName, port);
            return true;
        }
    }
    return wrapped->pryInfo(key, out);
}

bool InfoWrappingTwoWaySession::wait(uint32_t* events, uint32_t timeoutMs) const
{
    return requireSession()->wait(events, timeoutMs);
}

} // namespace orrin
