/*
 * Holds one DNS resource record (owner name, type, class and TTL) and its data. The data is kept
 * either as one typed alternative in a variant or as raw bytes, and a flag says which form is
 * live. The setters and create methods switch the live form through makeTyped or
 * createResourceRaw, the getters read it back, and getResource gives the common DnsRdata view that
 * both writers use. parse reads the wire form and picks the data class from the wire type through
 * makeForType. buildCalmly writes into a fixed buffer and build appends to a growing Bytes; both
 * fill in rdlength only after the data has been written. compare orders records field by field.
 */
#include "orrin_dns_resource_record.h"

#include "orrin_dns_cursor.h"
#include "orrin_dns_util.h"
#include "orrin_dns_write_cursor.h"
#include "orrin_endian_util.h"
#include "orrin_system.h"

#include <type_traits>

namespace orrin {

namespace {

// The fixed part after the owner name: type 2, class 2, TTL 4 and rdlength 2 bytes, 10 in all.
constexpr uint32_t FIXED_SIZE = 10;
// The rdlength field is 16 bits wide, so data longer than 65535 bytes cannot be described.
constexpr uint32_t MAX_RDLENGTH = 0xFFFF;

// Record types of the typed alternatives, in the variant's order.
constexpr uint16_t KIND_BY_INDEX[] = {DnsResourceRecord::KIND_NONE, DnsResourceRecord::TYPE_A,
                                      DnsResourceRecord::TYPE_AAAA,  DnsResourceRecord::TYPE_CNAME,
                                      DnsResourceRecord::TYPE_SOA,   DnsResourceRecord::TYPE_PTR,
                                      DnsResourceRecord::TYPE_SRV,   DnsResourceRecord::TYPE_TXT};

// Gives -1, 0 or 1 without subtraction, so wide or unsigned values cannot overflow or wrap the
// result.
template <class T>
int compareNumbers(T a, T b) noexcept
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Orders SOA data by primary server name, then mailbox, then serial, refresh, retry, expire and
// minimum. The first field that differs decides.
int compareData(const DnsSoaRdata& a, const DnsSoaRdata& b) noexcept
{
    int c = a.getPrimaryServerName().compare(b.getPrimaryServerName());
    if (c == 0)
        c = a.getMailboxName().compare(b.getMailboxName());
    if (c == 0)
        c = compareNumbers(a.getSerial(), b.getSerial());
    if (c == 0)
        c = compareNumbers(a.getRefresh(), b.getRefresh());
    if (c == 0)
        c = compareNumbers(a.getRetry(), b.getRetry());
    if (c == 0)
        c = compareNumbers(a.getExpire(), b.getExpire());
    if (c == 0)
        c = compareNumbers(a.getMinimum(), b.getMinimum());
    return c;
}

// Orders SRV data by priority, weight and port, then by target name.
int compareData(const DnsSrvRdata& a, const DnsSrvRdata& b) noexcept
{
    int c = compareNumbers(a.getPriority(), b.getPriority());
    if (c == 0)
        c = compareNumbers(a.getWeight(), b.getWeight());
    if (c == 0)
        c = compareNumbers(a.getPort(), b.getPort());
    if (c == 0)
        c = a.getTarget().compare(b.getTarget());
    return c;
}

// The string count is compared first. Only when the counts are equal does the loop walk both
// lists, so ib never runs past sb.
int compareData(const DnsTxtRdata& a, const DnsTxtRdata& b) noexcept
{
    const List<String>::payload_type& sa = a.getStrings().getPayload();
    const List<String>::payload_type& sb = b.getStrings().getPayload();
    int c = compareNumbers(sa.size(), sb.size());
    for (auto ia = sa.begin(), ib = sb.begin(); c == 0 && ia != sa.end(); ++ia, ++ib)
        c = ia->compare(*ib);
    return c;
}

} // namespace

// Emplaces the new alternative first and then empties the raw bytes, so only one form holds data.
// The returned reference lives in the variant and stays valid only until the next makeTyped,
// createResourceRaw or clearResource.
template <class T>
T& DnsResourceRecord::makeTyped(uint16_t recordType)
{
    T& data = typed.emplace<T>();
    raw.clear();
    type = recordType;
    active = Active::TYPED;
    return data;
}

// Raises NOT_FOUND when the variant holds any other alternative, including the empty one used by
// raw and cleared records.
template <class T>
const T& DnsResourceRecord::typedAs() const
{
    const T* data = std::get_if<T>(&typed);
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::NOT_FOUND, NO_MESSAGE);
    return *data;
}

// The address length picks the record type. An address of DnsARdata::ADDRESS_LENGTH bytes makes an
// A record, one of DnsAaaaRdata::ADDRESS_LENGTH bytes makes an AAAA record, and any other length
// raises MALFORMED_DATA and leaves the record unchanged.
void DnsResourceRecord::setResourceAddr(const Bytes& addr)
{
    if (addr.length() == DnsARdata::ADDRESS_LENGTH)
        makeTyped<DnsARdata>(TYPE_A).setAddr(addr);
    else if (addr.length() == DnsAaaaRdata::ADDRESS_LENGTH)
        makeTyped<DnsAaaaRdata>(TYPE_AAAA).setAddr(addr);
    else
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid IP address: length = %u.", addr.length());
}

void DnsResourceRecord::setResourceA(const DnsARdata& data)
{
    makeTyped<DnsARdata>(TYPE_A) = data;
}

void DnsResourceRecord::setResourceAaaa(const DnsAaaaRdata& data)
{
    makeTyped<DnsAaaaRdata>(TYPE_AAAA) = data;
}

void DnsResourceRecord::setResourceTxt(const DnsTxtRdata& data)
{
    makeTyped<DnsTxtRdata>(TYPE_TXT) = data;
}

DnsARdata& DnsResourceRecord::createResourceA()
{
    return makeTyped<DnsARdata>(TYPE_A);
}

DnsAaaaRdata& DnsResourceRecord::createResourceAaaa()
{
    return makeTyped<DnsAaaaRdata>(TYPE_AAAA);
}

DnsCnameRdata& DnsResourceRecord::createResourceCname()
{
    return makeTyped<DnsCnameRdata>(TYPE_CNAME);
}

DnsSoaRdata& DnsResourceRecord::createResourceSoa()
{
    return makeTyped<DnsSoaRdata>(TYPE_SOA);
}

DnsPtrRdata& DnsResourceRecord::createResourcePtr()
{
    return makeTyped<DnsPtrRdata>(TYPE_PTR);
}

DnsSrvRdata& DnsResourceRecord::createResourceSrv()
{
    return makeTyped<DnsSrvRdata>(TYPE_SRV);
}

DnsTxtRdata& DnsResourceRecord::createResourceTxt()
{
    return makeTyped<DnsTxtRdata>(TYPE_TXT);
}

// Sets type to KIND_NONE. parse overwrites it with the wire type right after, so a parsed record
// of an unknown type keeps its real type number.
DnsRawRdata& DnsResourceRecord::createResourceRaw()
{
    typed.emplace<std::monostate>();
    raw.clear();
    type = KIND_NONE;
    active = Active::RAW;
    return raw;
}

// Leaves type, class and TTL untouched. A cleared record is written with rdlength 0.
void DnsResourceRecord::clearResource() noexcept
{
    typed.emplace<std::monostate>();
    raw.clear();
    active = Active::NONE;
}

uint16_t DnsResourceRecord::getResourceKind() const noexcept
{
    // The variant index maps straight into KIND_BY_INDEX. Raw and cleared records hold
    // std::monostate at index 0, so both report KIND_NONE.
    return KIND_BY_INDEX[typed.index()];
}

// Returns null when nothing is set. The TYPED case also returns null if the variant is empty,
// which the visitor handles through the monostate branch.
const DnsRdata* DnsResourceRecord::getResource() const noexcept
{
    switch (active) {
    case Active::RAW: return &raw;
    case Active::TYPED:
        return std::visit(
            [](const auto& data) -> const DnsRdata* {
                if constexpr (std::is_same_v<std::decay_t<decltype(data)>, std::monostate>)
                    return nullptr;
                else
                    return &data;
            },
            typed);
    case Active::NONE: break;
    }
    return nullptr;
}

const DnsARdata& DnsResourceRecord::getResourceA() const
{
    return typedAs<DnsARdata>();
}

const DnsAaaaRdata& DnsResourceRecord::getResourceAaaa() const
{
    return typedAs<DnsAaaaRdata>();
}

const DnsCnameRdata& DnsResourceRecord::getResourceCname() const
{
    return typedAs<DnsCnameRdata>();
}

const DnsSoaRdata& DnsResourceRecord::getResourceSoa() const
{
    return typedAs<DnsSoaRdata>();
}

const DnsPtrRdata& DnsResourceRecord::getResourcePtr() const
{
    return typedAs<DnsPtrRdata>();
}

const DnsSrvRdata& DnsResourceRecord::getResourceSrv() const
{
    return typedAs<DnsSrvRdata>();
}

const DnsTxtRdata& DnsResourceRecord::getResourceTxt() const
{
    return typedAs<DnsTxtRdata>();
}

// Switches the record to a fresh, empty data object for the wire type. Any type without a typed
// class is parsed as raw bytes.
DnsRdata& DnsResourceRecord::makeForType(uint16_t recordType)
{
    switch (recordType) {
    case TYPE_A: return createResourceA();
    case TYPE_CNAME: return createResourceCname();
    case TYPE_SOA: return createResourceSoa();
    case TYPE_PTR: return createResourcePtr();
    case TYPE_TXT: return createResourceTxt();
    case TYPE_AAAA: return createResourceAaaa();
    case TYPE_SRV: return createResourceSrv();
    default: return createResourceRaw();
    }
}

// Returns the offset just past the record, or 0 on failure. The data parser gets its own bounded
// cursor and must stop exactly where rdlength says; any shorter or longer parse counts as a
// failure. name, type, class and TTL are stored only after everything succeeds. The data form,
// however, has already been replaced by makeForType once the data parse starts.
uint32_t DnsResourceRecord::parse(const uint8_t* message, uint32_t length, uint32_t offset)
{
    if (message == nullptr)
        return 0;
    DnsCursor cursor(message, length, offset);
    String owner;
    // The owner name is checked first because its length is variable. The 10 fixed bytes must
    // follow it before any of the four reads below.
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
    // Skipping rdlength checks that the whole data lies in the message before any data parser
    // runs.
    if (!cursor.skip(rdlength))
        return 0;
    // An empty data section is not passed to any parser, and the record is simply left without
    // data.
    if (rdlength == 0) {
        clearResource();
    } else if (makeForType(wireType).parse(message, length, start, rdlength) != cursor.offset()) {
        return 0;
    }
    name = owner;
    type = wireType;
    rclass = wireClass;
    ttl = wireTtl;
    return cursor.offset();
}

// Writes the record at offset into a buffer of room bytes and returns the end offset, or 0 on
// failure. The owner name may be compressed against anything earlier in the buffer.
uint32_t DnsResourceRecord::buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const
{
    DnsWriteCursor cursor(message, room, offset);
    uint32_t lengthAt = 0;
    if (!cursor.putName(name) || cursor.remaining() < FIXED_SIZE)
        return 0;
    cursor.putBe16(type);
    cursor.putBe16(rclass);
    cursor.putBe32(ttl);
    cursor.reserve(2, lengthAt);
    // A zero length until the data is known keeps the compression search
    // from reading a stale value while the data's names are written.
    cursor.patchBe16(lengthAt, 0);
    // With no data set, the zero rdlength already written stands as the final value.
    const DnsRdata* data = getResource();
    if (data == nullptr)
        return cursor.offset();
    const uint32_t start = cursor.offset();
    const uint32_t end = data->buildCalmly(message, room, start);
    // A data builder reports failure with 0, which is below start, since start is always past the
    // header and the fixed fields.
    if (end < start || end - start > MAX_RDLENGTH)
        return 0;
    cursor.patchBe16(lengthAt, static_cast<uint16_t>(end - start));
    return end;
}

// Appends the record to message, which must already hold the header for the name write to succeed.
// The owner name goes first through DnsUtil::writeName. Room for the fixed part plus the data's
// estimated size is then prepared, and fix commits only the bytes actually written.
void DnsResourceRecord::build(Bytes& message) const
{
    DnsUtil::writeName(message, name);
    const DnsRdata* data = getResource();
    const uint32_t estimated = data != nullptr ? data->getEstimatedSize() : 0;
    if (estimated > MAX_RDLENGTH)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Resource size is too large: estimated size=%u.", estimated);
    const uint32_t old = message.length();
    const uint32_t room = old + FIXED_SIZE + estimated;
    // base is moved back to the start of the message, so every offset below is absolute, as
    // compression pointers need. For example, with old 40, the fixed fields go at base + 40 to
    // base + 49.
    uint8_t* base = message.prepareAppend(FIXED_SIZE + estimated).data - old;
    EndianUtil::putBe16(base + old, type);
    EndianUtil::putBe16(base + old + 2, rclass);
    EndianUtil::putBe32(base + old + 4, ttl);
    EndianUtil::putBe16(base + old + 8, 0);
    const uint32_t start = old + FIXED_SIZE;
    uint32_t end = start;
    if (data != nullptr) {
        // The builder is bounded by room, so data larger than its estimate fails rather than
        // overrunning the prepared space.
        end = data->buildCalmly(base, room, start);
        if (end < start)
            ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid resource data.");
        if (end - start > MAX_RDLENGTH)
            ORRIN_RAISEF(ErrorCode::TOO_MANY, "Resource size is too large: size=%u.", end - start);
    }
    EndianUtil::putBe16(base + old + 8, static_cast<uint16_t>(end - start));
    message.fix(end - old);
}

// Orders by owner name, type, class and data kind, then by the data of that kind. The kinds are
// equal by the time of the switch, so each typed getter finds its alternative and cannot raise.
// Raw and cleared records both fall to the default case and compare their raw bytes.
int DnsResourceRecord::compare(const DnsResourceRecord& other) const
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
    switch (getResourceKind()) {
    case TYPE_A: return getResourceA().getAddr().compare(other.getResourceA().getAddr());
    case TYPE_AAAA: return getResourceAaaa().getAddr().compare(other.getResourceAaaa().getAddr());
    case TYPE_CNAME: return getResourceCname().getName().compare(other.getResourceCname().getName());
    case TYPE_PTR: return getResourcePtr().getName().compare(other.getResourcePtr().getName());
    case TYPE_SOA: return compareData(getResourceSoa(), other.getResourceSoa());
    case TYPE_SRV: return compareData(getResourceSrv(), other.getResourceSrv());
    case TYPE_TXT: return compareData(getResourceTxt(), other.getResourceTxt());
    default: return raw.getData().compare(other.raw.getData());
    }
}

} // namespace orrin
