#ifndef VEXAL_UNITS_PROCESSOR_H
#define VEXAL_UNITS_PROCESSOR_H

#include "vexal_ether_writer.h"

#include "orrin_bytes.h"
#include "orrin_inet_if_addr.h"
#include "orrin_json_array.h"
#include "orrin_json_value.h"
#include "orrin_list.h"
#include "orrin_runnable.h"
#include "orrin_string_params.h"
#include "orrin_syslog_client.h"

#include <cstdint>

namespace vexal {

// Runs a top-level JSON array of a script, element by element, on one
// thread: an object is a unit (after its `default` member, if any, has been
// merged into the variables and gateways of the rest of the list), a nested
// array a nested list run on the spot, a string a comment. Anything else
// raises orrin::ErrorCode::MALFORMED_DATA "Unit must have JSON object or array.". The first error
// ends the list; with FLAG_POOL_TASK it is printed as "ERROR: %s\n" on
// standard error before it passes on (only by the outermost list).
class UnitsProcessor : public orrin::Runnable {
public:
    static constexpr uint32_t FLAG_POOL_TASK = 1;

    UnitsProcessor();
    ~UnitsProcessor() override;

    void setFlags(uint32_t value) { flags = value; }
    void setResponseInterval(uint32_t ms) { responseInterval = ms; }
    void setDefaultEthSrc(const orrin::Bytes& value) { ethSrc = value; }
    void setDefaultEthDst(const orrin::Bytes& value) { ethDst = value; }
    void setGateways(const orrin::List<orrin::InetIfAddr>& value) { gateways = value; }
    void setEtherWriter(const EtherWriterPtr& value) { etherWriter = value; }
    void setEnvironment(const orrin::StringParams& value) { environment = value; }
    void setSyslogClient(const orrin::SyslogClientPtr& value) { syslogClient = value; }
    // Shares the array's element list.
    void setUnits(const orrin::JsonArray& array) { units = array.refValues(); }

    void run() override;

private:
    void runElements();

    uint32_t flags;
    uint32_t responseInterval;
    orrin::JsonValueL units;
    orrin::Bytes ethSrc;
    orrin::Bytes ethDst;
    orrin::List<orrin::InetIfAddr> gateways;
    EtherWriterPtr etherWriter;
    orrin::StringParams environment;
    orrin::SyslogClientPtr syslogClient;
};

} // namespace vexal

#endif
