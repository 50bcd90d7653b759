#ifndef ORRIN_NBT_NB_RDATA_H
#define ORRIN_NBT_NB_RDATA_H

#include "orrin_dns_rdata.h"
#include "orrin_list.h"
#include "orrin_nbt_addr_entry.h"

#include <cstdint>

namespace orrin {

using NbtAddrEntryL = List<NbtAddrEntry>;

// The data of an NB record (type 32): a list of address entries, 6 bytes
// each on the wire.
class NbtNbRdata : public DnsRdata {
public:
    static constexpr uint32_t ENTRY_SIZE = 6;
    // The value each node type takes in the top four bits of NB_FLAGS, in
    // which the group flag is 8.
    static const uint8_t c_typemap[4];

    NbtNbRdata() = default;
    NbtNbRdata(const NbtNbRdata&) = default;
    NbtNbRdata& operator=(const NbtNbRdata&) = default;
    ~NbtNbRdata() override = default;

    // Reads whole 6-byte entries inside the data; 0 for a null message, data
    // beyond the message or no entry at all; else the offset after the last
    // entry (so data whose length is no multiple of 6 fails in the record).
    uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength) override;
    // 0 for a null buffer, a lack of room or an address that is not 4 bytes
    // long; an empty entry list raises ErrorCode::NOT_FOUND "No ip address found.".
    uint32_t buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const override;
    uint32_t getEstimatedSize() const noexcept override;

    NbtAddrEntryL& getEntries() noexcept { return entries; }
    const NbtAddrEntryL& getEntries() const noexcept { return entries; }

    // Entries pairwise: group flag (unique first), node type, address bytes;
    // a shorter list that is a prefix of the other orders first.
    int compare(const NbtNbRdata& other) const noexcept;

private:
    NbtAddrEntryL entries;
};

} // namespace orrin

#endif
