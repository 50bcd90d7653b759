// A DNS message as it arrives from the network; what parses must build
// again.

#include "orrin_dns_packet.h"
#include "orrin_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orrin::DnsPacket packet;
    try {
        if (packet.parse(data, uint32_t(size)))
            packet.build();
    } catch (const orrin::exception&) {
    }
    return 0;
}
