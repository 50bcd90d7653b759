#ifndef ORRIN_NBT_ADDR_ENTRY_H
#define ORRIN_NBT_ADDR_ENTRY_H

#include "orrin_bytes.h"

#include <cstdint>

namespace orrin {

// One entry of NB resource data: the group flag, the owner node type (0 B,
// 1 P, 2 M, 3 the fourth value) and an IPv4 address. On the wire 6 bytes:
// NB_FLAGS (group 0x8000, node type times 0x2000) and the 4 address bytes.
class NbtAddrEntry {
public:
    NbtAddrEntry() = default;
    NbtAddrEntry(bool group, uint8_t nodeType, const Bytes& addr) : group(group), nodeType(nodeType & 3), addr(addr) {}
    NbtAddrEntry(const NbtAddrEntry&) = default;
    NbtAddrEntry& operator=(const NbtAddrEntry&) = default;
    virtual ~NbtAddrEntry() = default;

    void setGroup(bool value) noexcept { group = value; }
    bool isGroup() const noexcept { return group; }
    // Only the low two bits are kept.
    void setNodeType(uint8_t value) noexcept { nodeType = static_cast<uint8_t>(value & 3); }
    uint8_t getNodeType() const noexcept { return nodeType; }
    void setAddr(const Bytes& value) { addr = value; }
    const Bytes& getAddr() const noexcept { return addr; }

private:
    bool group = false;
    uint8_t nodeType = 0;
    Bytes addr;
};

} // namespace orrin

#endif
