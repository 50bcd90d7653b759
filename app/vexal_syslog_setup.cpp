// The syslog destination of a `global` section and the operations that send
// to it.
#include "vexal_engine.h"
#include "vexal_unit_processor.h"

#include "orrin_inet_name_port.h"
#include "orrin_locking_syslog_client.h"
#include "orrin_system.h"
#include "orrin_tcp_syslog_client.h"
#include "orrin_udp_syslog_client.h"

#include <exception>

namespace vexal {

namespace {

constexpr uint16_t SYSLOG_PORT = 514;
constexpr uint32_t DEFAULT_TIMEOUT_MS = 5000;
// Used for names that are in neither table: local0 and debug.
constexpr uint32_t FALLBACK_FACILITY = 16;
constexpr uint32_t FALLBACK_SEVERITY = 7;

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

void UnitProcessor::syslogOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args)
{
    if (argc != 3)
        ORRIN_RAISEF(orrin::ErrorCode::ILLEGAL_STATE, "Invalid args for '%s' operation.", toOperationName(op));
    if (!syslogClient)
        return;
    const int facility = orrin::SyslogClient::parseFacility(toStringFromJval(*args[0]).c_str());
    const int severity = orrin::SyslogClient::parseSeverity(toStringFromJval(*args[1]).c_str());
    const orrin::String message = toStringFromJval(*args[2]);
    const uint32_t facilityCode = facility < 0 ? FALLBACK_FACILITY : static_cast<uint32_t>(facility);
    const uint32_t severityCode = severity < 0 ? FALLBACK_SEVERITY : static_cast<uint32_t>(severity);
    // A destination that is down or refuses the message never stops the
    // unit: syslog is a side channel of the traffic.
    try {
        if (op == OP_SYS_LOG_SYSLOG)
            syslogClient->log(facilityCode, severityCode, message);
        else
            syslogClient->logWithoutHeader(facilityCode, severityCode, message);
    } catch (const std::exception&) {
    }
}

} // namespace vexal
