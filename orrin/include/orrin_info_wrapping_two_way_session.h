#ifndef ORRIN_INFO_WRAPPING_TWO_WAY_SESSION_H
#define ORRIN_INFO_WRAPPING_TWO_WAY_SESSION_H

#include "orrin_string.h"
#include "orrin_two_way_session.h"

#include <cstdint>

namespace orrin {

// Passes everything through to the wrapped session but answers the
// peer-host questions (INFO_PEER_HOST, INFO_PEER_NAME_PORT) with the host
// name the connection was made for, once one is set. After close every
// operation but close raises ErrorCode::ILLEGAL_STATE "Session has already been closed.".
class InfoWrappingTwoWaySession : public TwoWaySession {
public:
    // A null session raises ErrorCode::ARGUMENT_REQUIRED; the host name starts null.
    explicit InfoWrappingTwoWaySession(TwoWaySessionPtr session);
    ~InfoWrappingTwoWaySession() override = default;

    // The name keys 4 and 5 answer with from now on.
    void setHostName(const String& name) { hostName = name; }

    // The wrapped close with the flag and release; nothing once released.
    void close(bool flag) override;
    void shutdown() override;
    uint32_t readOnce(uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status) override;
    uint32_t writeOnce(const uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status) override;
    void flushOnce(uint32_t* events, STATUS* status) override;
    uint32_t read(uint8_t* buf, uint32_t len) override;
    uint32_t write(const uint8_t* buf, uint32_t len) override;
    using TwoWaySession::write;
    void flush() override;
    // Key 4 with a host name: the name; key 5 with a host name: the name
    // with the wrapped session's peer port (false when that is unknown);
    // everything else forwarded. A null out raises ErrorCode::ARGUMENT_REQUIRED.
    bool pryInfo(INFO key, void* out) const override;
    bool wait(uint32_t* events, uint32_t timeoutMs) const override;

private:
    const TwoWaySessionPtr& requireSession() const;

    TwoWaySessionPtr session;
    String hostName;
};

} // namespace orrin

#endif
