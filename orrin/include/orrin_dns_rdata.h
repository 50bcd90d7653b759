#ifndef ORRIN_DNS_RDATA_H
#define ORRIN_DNS_RDATA_H

#include "orrin_dns_cursor.h"

#include <cstdint>

namespace orrin {

// The resource data of one record type, as the record parses and builds it.
// Offsets count from the message's first header byte.
class DnsRdata {
public:
    virtual ~DnsRdata() = default;

    // Reads rdlength bytes of data at offset of a message of the given
    // length; the offset just past what was read (the record checks that it
    // is exactly offset + rdlength), or 0 for a null message, data reaching
    // beyond the message or data that does not have the type's form. Names
    // inside the data are read as if the message ended with the data, while
    // their pointers may lead to earlier parts of the message.
    virtual uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength) = 0;
    // Writes the data at offset, names compressed against the message before
    // them; the offset just past the data, or 0 for a null buffer, a lack of
    // room or data that cannot be written. Never raises for these.
    virtual uint32_t buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const = 0;
    // The most bytes the data can take on the wire.
    virtual uint32_t getEstimatedSize() const noexcept = 0;

protected:
    DnsRdata() = default;
    DnsRdata(const DnsRdata&) = default;
    DnsRdata& operator=(const DnsRdata&) = default;

    // A cursor over exactly the rdlength bytes at offset; false when the
    // message is null or the data does not lie inside it.
    static bool dataCursor(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength,
                           DnsCursor& out) noexcept;
};

} // namespace orrin

#endif
