// The UDP operations (the TCP and TLS ones go straight from the operation
// table to UnitTcpOperations).
#include "vexal_unit_processor.h"

#include "orrin_ip_packets_rebuilder.h"

namespace vexal {

void UnitProcessor::udpOperation(orrin::IpPacketsRebuilder::INITIATOR side, const orrin::JsonValue& type,
                                 const orrin::JsonValue& value)
{
    orrin::IpPacketsRebuilderPtr builder = getPacketsRebuilder();
    orrin::IstreamPtr payload = openPayload(type.toString(), value);
    const orrin::Bytes datagram = payload->readAll();
    builder->writeUdpPacket(side, datagram);
}

} // namespace vexal
