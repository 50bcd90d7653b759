// The syslog destination of a `global` section (the operations that send to
// it are the unit's).
#include "vexal_engine.h"

#include "orrin_inet_name_port.h"
#include "orrin_locking_syslog_client.h"
#include "orrin_system.h"
#include "orrin_tcp_syslog_client.h"
#include "orrin_udp_syslog_client.h"

namespace vexal {

namespace {

constexpr uint16_t SYSLOG_PORT = 514;
constexpr uint32_t DEFAULT_TIMEOUT_MS = 5000;

} // namespace

orrin::SyslogClientPtr Engine::createSyslogClient(const orrin::JsonObject& syslog)
{
    const orrin::String protocol = syslog.valueToStringCalmly("protocol");
    const uint32_t timeout = syslog.valueToUint32E("timeout", DEFAULT_TIMEOUT_MS);
    orrin::InetNamePort server;
    server.parse(syslog.valueToString("host"), SYSLOG_PORT);
    orrin::SyslogClientPtr client;
    if (!protocol.isNull() && protocol.casecmp("tcp") == 0) {
        // Connects now, on the main thread: an unreachable server fails the
        // script here rather than in every unit.
        client = orrin::smart_ptr<orrin::TcpSyslogClient>::create(server, timeout,
                                                                 orrin::TcpSyslogClient::NEVER_RECONNECT);
    } else {
        // A name is looked up at the first message, so a destination that
        // does not resolve never fails the script.
        client = orrin::smart_ptr<orrin::UdpSyslogClient>::create(server, false, timeout,
                                                                  orrin::UdpSyslogClient::RESOLVE_AT_FIRST_SEND);
    }
    return orrin::smart_ptr<orrin::LockingSyslogClient>::create(client);
}

} // namespace vexal
