#ifndef ORRIN_DNS_CNAME_RDATA_H
#define ORRIN_DNS_CNAME_RDATA_H

#include "orrin_dns_rdata.h"
#include "orrin_string.h"

namespace orrin {

// The data of a CNAME record (type 5): the canonical name of an alias, one name, compressed on the wire.
class DnsCnameRdata : public DnsRdata {
public:
    DnsCnameRdata() = default;
    explicit DnsCnameRdata(const String& name) : name(name) {}
    DnsCnameRdata(const DnsCnameRdata&) = default;
    DnsCnameRdata& operator=(const DnsCnameRdata&) = default;

    const String& getName() const noexcept { return name; }
    void setName(const String& value) { name = value; }

    // The name must not run past the data.
    uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength) override;
    // Fails for a name that cannot be written or does not fit.
    uint32_t buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const override;
    uint32_t getEstimatedSize() const noexcept override { return name.length() + 2; }

private:
    String name;
};

} // namespace orrin

#endif
