// The operations that act outside the frame builder: printing and the
// syslog messages (the capture clock and sleeping are one call each, in the
// operation table).
#include "vexal_unit_processor.h"

#include "vexal_locale_text.h"

#include "orrin_cprintf.h"
#include "orrin_platform.h"
#include "orrin_system.h"

#include <cerrno>
#include <exception>

namespace vexal {

namespace {

// Used for names that are in neither table: local0 and debug.
constexpr uint32_t FALLBACK_FACILITY = 16;
constexpr uint32_t FALLBACK_SEVERITY = 7;

} // namespace

void UnitProcessor::printOperation(const orrin::JsonValue& textValue, const orrin::JsonValue* deviceValue)
{
    int fd = 2;
    const char* deviceName = "stderr";
    if (deviceValue != nullptr) {
        const orrin::String device = toStringFromJval(*deviceValue);
        if (device.equals("stdout")) {
            fd = 1;
            deviceName = "stdout";
        } else if (!device.equals("stderr")) {
            ORRIN_RAISEF(orrin::ErrorCode::UNSUPPORTED, "Unknown device type: %s.", device.c_str());
        }
    }
    orrin::String line = LocaleText::fromUtf8(toStringFromJval(textValue), LocaleText::getLocaleEncoding());
    line.append("\n");
    // Every line end of the text becomes LF, as in the program's own
    // messages; the line goes out in one write, so that the lines of units
    // on the pool never interleave. A line that does not reach its device
    // is lost output: a failure of the unit, never a silent success.
    orrin::Cprintf::FdWriter writer;
    writer.init(fd, '\n');
    if (!writer.write(line.c_str(), line.length())) {
        const int reason = errno;
        char reasonText[128];
        orrin::Platform::getErrorText(reason, reasonText, sizeof reasonText);
        ORRIN_RAISEF(orrin::ErrorCode::WRITE_FAILED, "%s: %s.", deviceName, reasonText);
    }
}

void UnitProcessor::syslogOperation(bool withHeader, const orrin::JsonValue& facilityValue,
                                    const orrin::JsonValue& severityValue, const orrin::JsonValue& messageValue)
{
    const orrin::SyslogClientPtr& syslogClient = context.syslogClient;
    if (!syslogClient)
        return;
    const int facility = orrin::SyslogClient::parseFacility(toStringFromJval(facilityValue).c_str());
    const int severity = orrin::SyslogClient::parseSeverity(toStringFromJval(severityValue).c_str());
    const orrin::String message = toStringFromJval(messageValue);
    const uint32_t facilityCode = facility < 0 ? FALLBACK_FACILITY : static_cast<uint32_t>(facility);
    const uint32_t severityCode = severity < 0 ? FALLBACK_SEVERITY : static_cast<uint32_t>(severity);
    // A destination that is down or refuses the message never stops the
    // unit: syslog is a side channel of the traffic.
    try {
        if (withHeader)
            syslogClient->log(facilityCode, severityCode, message);
        else
            syslogClient->logWithoutHeader(facilityCode, severityCode, message);
    } catch (const std::exception&) {
    }
}

} // namespace vexal
