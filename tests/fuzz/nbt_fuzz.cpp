// A NetBIOS name service message as it arrives from the network; what
// parses must build again.

#include "orrin_exception.h"
#include "orrin_nbt_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orrin::NbtPacket packet;
    try {
        uint8_t frame[orrin::NbtPacket::MAX_UDP_SIZE];
        if (packet.parse(data, uint32_t(size)))
            packet.build(0, frame, sizeof frame);
    } catch (const orrin::exception&) {
    }
    return 0;
}
