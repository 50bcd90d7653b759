#ifndef VEXAL_TCP_OPERATIONS_HOST_H
#define VEXAL_TCP_OPERATIONS_HOST_H

#include "vexal_tcp_writer.h"
#include "vexal_unit_values.h"

#include <cstdint>

namespace vexal {

// What the TCP operations need of the unit that runs them: its frame
// builder, its TCP writer, the client port written in the unit and its
// values (payloads and variables). The unit processor implements it.
class TcpOperationsHost {
public:
    virtual ~TcpOperationsHost() = default;

    // The unit's frame builder, created on first use; raises what its
    // creation raises (missing or bad endpoints).
    virtual orrin::IpPacketsRebuilderPtr getPacketsRebuilder() = 0;
    // The unit's frame builder, or an empty pointer; never creates one.
    virtual orrin::IpPacketsRebuilderPtr findPacketsRebuilder() = 0;
    // The unit's TCP writer, created on first use over getPacketsRebuilder.
    virtual TcpWriterPtr getTcpWriter() = 0;
    // The unit's TCP writer, or an empty pointer; never creates one.
    virtual TcpWriterPtr findTcpWriter() = 0;
    // Drops the unit's TCP writer, so that the next getTcpWriter makes a
    // fresh one with its flags clear.
    virtual void releaseTcpWriter() = 0;
    // The port written in the unit's "client", or -1 when none was written.
    virtual int32_t getWrittenClientPort() const = 0;
    // The unit's values: payloads are opened and VEXAL_CLIENT_PORT is
    // updated through it.
    virtual UnitValues& refUnitValues() = 0;
};

} // namespace vexal

#endif
