/*
 * Encodes and decodes the address list of a NetBIOS NB record, where each entry is a big-endian
 * 16-bit flag word followed by a four-byte IPv4 address. The top flag bit marks a group name and
 * the next two bits hold the node type. build and compare work on the same entry list that parse
 * fills.
 */
#include "orrin_nbt_nb_rdata.h"

#include "orrin_dns_write_cursor.h"
#include "orrin_system.h"

namespace orrin {

// Maps node type to a flag nibble; shifted left by 12 it lands in bits 13 and 14, so type 2 gives
// 4 << 12 = 0x4000, and parse recovers 0x4000 >> 13 & 3 = 2.
const uint8_t NbtNbRdata::c_typemap[4] = {0, 2, 4, 6};

namespace {

constexpr uint16_t FLAG_GROUP = 0x8000;
constexpr uint32_t ADDR_SIZE = 4;

} // namespace

uint32_t NbtNbRdata::parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength)
{
    DnsCursor cursor(nullptr, 0, 0);
    if (!dataCursor(message, length, offset, rdlength, cursor))
        return 0;
    NbtAddrEntryL read;
    // Bytes left after the last whole entry are not read, so the returned offset then stops short
    // of the rdata end.
    while (cursor.remaining() >= ENTRY_SIZE) {
        uint16_t nbFlags = 0;
        const uint8_t* addr = nullptr;
        cursor.readBe16(nbFlags);
        cursor.readSpan(ADDR_SIZE, addr);
        read.push_back(NbtAddrEntry((nbFlags & FLAG_GROUP) != 0, static_cast<uint8_t>((nbFlags >> 13) & 3),
                                    Bytes(addr, ADDR_SIZE)));
    }
    // An rdata with no whole entry fails and keeps the previous entries.
    if (read.empty())
        return 0;
    entries = read;
    return cursor.offset();
}

uint32_t NbtNbRdata::buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const
{
    if (message == nullptr)
        return 0;
    if (entries.empty())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "No ip address found.");
    DnsWriteCursor cursor(message, room, offset);
    // Space for all entries is checked before any is written, but a wrong address length can still
    // stop midway and return 0.
    if (cursor.remaining() / ENTRY_SIZE < entries.size())
        return 0;
    for (const NbtAddrEntry& entry : entries.getPayload()) {
        if (entry.getAddr().length() != ADDR_SIZE)
            return 0;
        // A group entry of node type 2 gives 0x4000 | 0x8000 = 0xC000.
        const uint16_t nbFlags = static_cast<uint16_t>(c_typemap[entry.getNodeType()] << 12) |
                                 (entry.isGroup() ? FLAG_GROUP : 0);
        cursor.putBe16(nbFlags);
        cursor.putBytes(entry.getAddr().data(), ADDR_SIZE);
    }
    return cursor.offset();
}

uint32_t NbtNbRdata::getEstimatedSize() const noexcept
{
    return static_cast<uint32_t>(entries.size()) * ENTRY_SIZE;
}

int NbtNbRdata::compare(const NbtNbRdata& other) const noexcept
{
    auto a = entries.getPayload().begin();
    auto b = other.entries.getPayload().begin();
    const auto aEnd = entries.getPayload().end();
    const auto bEnd = other.entries.getPayload().end();
    // Orders entry by entry: a group entry sorts after a unique one, then the lower node type
    // comes first, then the address bytes decide; when one list is a prefix of the other, the
    // shorter sorts first.
    for (; a != aEnd && b != bEnd; ++a, ++b) {
        if (a->isGroup() != b->isGroup())
            return a->isGroup() ? 1 : -1;
        if (a->getNodeType() != b->getNodeType())
            return a->getNodeType() < b->getNodeType() ? -1 : 1;
        const int c = a->getAddr().compare(b->getAddr());
        if (c != 0)
            return c;
    }
    if (a == aEnd)
        return b == bEnd ? 0 : -1;
    return 1;
}

} // namespace orrin
