#ifndef VEXAL_UNIT_CONTEXT_H
#define VEXAL_UNIT_CONTEXT_H

#include "vexal_ether_writer.h"

#include "orrin_bytes.h"
#include "orrin_inet_if_addr.h"
#include "orrin_list.h"
#include "orrin_string.h"
#include "orrin_string_params.h"
#include "orrin_syslog_client.h"

#include <cstdint>

namespace vexal {

// What a unit or a list of units inherits from whoever starts it (the
// engine, a list, or a parent unit's "process"), as one value handed to the
// processor's constructor. Maps and lists are copy-on-write, so a copy is
// cheap and a processor never changes its creator's values.
struct UnitContext {
    // Flag: the processor runs as a pool task and prints its own error line.
    static constexpr uint32_t FLAG_POOL_TASK = 1;

    uint32_t flags = 0;
    // Variables inherited from the creator (the unit's base environment).
    orrin::StringParams environment;
    orrin::List<orrin::InetIfAddr> gateways;
    // Shared syslog destination; empty when the script configured none.
    orrin::SyslogClientPtr syslogClient;
    // Default client and server MACs (6 bytes each when set).
    orrin::Bytes ethSrc;
    orrin::Bytes ethDst;
    // Milliseconds, handed to the frame builder when it is created.
    uint32_t responseInterval = 0;
    // The writer the processor writes through (a unit puts a throttle of its
    // own in front of it).
    EtherWriterPtr etherWriter;
    // Endpoint and MAC texts of a parent unit, as written, for a child unit
    // that names none itself; empty at the top.
    orrin::String client;
    orrin::String server;
    orrin::String ethSrcText;
    orrin::String ethDstText;
    // Where the unit starts, for its error messages: the script's name and
    // line; an empty name for a unit that has no place of its own (a child
    // of "process").
    orrin::String scriptName;
    uint32_t line = 0;

    // The same context for a processor started inside this one: it never
    // prints its own error line.
    UnitContext nested() const
    {
        UnitContext inner = *this;
        inner.flags &= ~FLAG_POOL_TASK;
        return inner;
    }
};

} // namespace vexal

#endif
