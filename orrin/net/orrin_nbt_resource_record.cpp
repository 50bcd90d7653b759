/*
 * Reads and writes one NetBIOS resource record: owner name, type, class, TTL and length-prefixed
 * data. NB-typed data goes through NbtNbRdata, and data of every other type is kept as raw bytes;
 * hasNb tells which of the two holds it. compare orders records and is how duplicates are spotted
 * when replies are merged.
 */
#include "orrin_nbt_resource_record.h"

#include "orrin_dns_cursor.h"
#include "orrin_dns_write_cursor.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// Type, class and rdlength take two bytes each and the TTL four: 2 + 2 + 4 + 2 = 10.
constexpr uint32_t FIXED_SIZE = 10;
constexpr uint32_t MAX_RDLENGTH = 65535;

int compareNumbers(uint32_t a, uint32_t b) noexcept
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

void NbtResourceRecord::setResourceNb(const NbtNbRdata& data)
{
    nb = data;
    // The raw data is emptied so the record holds only the NB data.
    raw.setData(Bytes());
    hasNb = true;
    type = TYPE_NB;
    rclass = 1;
}

const NbtNbRdata& NbtResourceRecord::getResourceNb() const
{
    if (!hasNb)
        ORRIN_RAISE(ErrorCode::NOT_FOUND, NO_MESSAGE);
    return nb;
}

uint32_t NbtResourceRecord::parse(const uint8_t* message, uint32_t length, uint32_t offset)
{
    if (message == nullptr)
        return 0;
    DnsCursor cursor(message, length, offset);
    String owner;
    if (!cursor.readName(owner) || cursor.remaining() < FIXED_SIZE)
        return 0;
    uint16_t wireType = 0;
    uint16_t wireClass = 0;
    uint32_t wireTtl = 0;
    uint16_t rdlength = 0;
    cursor.readBe16(wireType);
    cursor.readBe16(wireClass);
    cursor.readBe32(wireTtl);
    cursor.readBe16(rdlength);
    const uint32_t start = cursor.offset();
    // Skipping rdlength first proves the data lies inside the message before either rdata parser
    // reads it.
    if (!cursor.skip(rdlength))
        return 0;
    NbtNbRdata readNb;
    DnsRawRdata readRaw;
    DnsRdata& data = wireType == TYPE_NB ? static_cast<DnsRdata&>(readNb) : static_cast<DnsRdata&>(readRaw);
    // The rdata parser must end exactly where rdlength says, so NB data with leftover bytes fails.
    if (data.parse(message, length, start, rdlength) != cursor.offset())
        return 0;
    // Fields are assigned only after every check passed, so a failed parse leaves the record
    // unchanged.
    hasNb = wireType == TYPE_NB;
    nb = readNb;
    raw = readRaw;
    name = owner;
    type = wireType;
    rclass = wireClass;
    ttl = wireTtl;
    return cursor.offset();
}

uint32_t NbtResourceRecord::buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const
{
    DnsWriteCursor cursor(message, room, offset);
    uint32_t lengthAt = 0;
    if (!cursor.putName(name) || cursor.remaining() < FIXED_SIZE)
        return 0;
    cursor.putBe16(type);
    cursor.putBe16(rclass);
    cursor.putBe32(ttl);
    // Two bytes are reserved for rdlength and zeroed, then patched once the data length is known.
    cursor.reserve(2, lengthAt);
    cursor.patchBe16(lengthAt, 0);
    const DnsRdata& data = hasNb ? static_cast<const DnsRdata&>(nb) : static_cast<const DnsRdata&>(raw);
    const uint32_t start = cursor.offset();
    if (data.getEstimatedSize() > MAX_RDLENGTH)
        return 0;
    uint32_t end = start;
    // Empty raw data is not built, which leaves an rdlength of 0.
    if (hasNb || raw.getData().length() != 0) {
        end = data.buildCalmly(message, room, start);
        if (end < start)
            ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid resource data.");
    }
    // Data longer than 65535 bytes cannot fit the 16-bit length, so the build returns 0.
    if (end - start > MAX_RDLENGTH)
        return 0;
    cursor.patchBe16(lengthAt, static_cast<uint16_t>(end - start));
    return end;
}

int NbtResourceRecord::compare(const NbtResourceRecord& other) const noexcept
{
    int c = name.compare(other.name);
    if (c == 0)
        c = compareNumbers(type, other.type);
    if (c == 0)
        c = compareNumbers(rclass, other.rclass);
    if (c == 0)
        c = compareNumbers(getResourceKind(), other.getResourceKind());
    if (c != 0)
        return c;
    return hasNb ? nb.compare(other.nb) : raw.getData().compare(other.raw.getData());
}

} // namespace orrin
