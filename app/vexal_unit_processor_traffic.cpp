// The UDP operations (the TCP and TLS ones go straight from the operation
// table to UnitTcpOperations).
#include "vexal_unit_processor.h"

#include "orrin_crt.h"
#include "orrin_ip_packets_rebuilder.h"

namespace vexal {

void UnitProcessor::udpOperation(orrin::IpPacketsRebuilder::INITIATOR side, const orrin::JsonValue& type,
                                 const orrin::JsonValue& value)
{
    orrin::IpPacketsRebuilderPtr builder = getPacketsRebuilder();
    orrin::IstreamPtr payload = openPayload(type.toString(), value);
    const orrin::Bytes datagram = payload->readAll();
    const uint32_t room = builder->getUdpPayloadRoom();
    if (datagram.length() > room && !udpCutReported) {
        // Once per unit: a loop would otherwise repeat it for every round.
        udpCutReported = true;
        orrin::crt::fdprintf(2, "WARNING: %s: a payload of %u bytes was cut to the %u bytes of one datagram.\n",
                             side == orrin::IpPacketsRebuilder::CLIENT ? "udp.send" : "udp.recv", datagram.length(),
                             room);
    }
    builder->writeUdpPacket(side, datagram);
}

} // namespace vexal
