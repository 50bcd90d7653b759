#ifndef ORRIN_DNS_AAAA_RDATA_H
#define ORRIN_DNS_AAAA_RDATA_H

#include "orrin_bytes.h"
#include "orrin_dns_rdata.h"

namespace orrin {

// The data of an AAAA record (type 28): an address of 16 bytes, on the wire as
// those bytes.
class DnsAaaaRdata : public DnsRdata {
public:
    static constexpr uint32_t ADDRESS_LENGTH = 16;

    DnsAaaaRdata() = default;
    // Takes the bytes as they are; an address of another length is refused
    // when the record is built.
    explicit DnsAaaaRdata(const Bytes& addr) : addr(addr) {}
    DnsAaaaRdata(const DnsAaaaRdata&) = default;
    DnsAaaaRdata& operator=(const DnsAaaaRdata&) = default;

    const Bytes& getAddr() const noexcept { return addr; }
    void setAddr(const Bytes& value) { addr = value; }

    // Fails unless rdlength is exactly 16.
    uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength) override;
    // Fails unless the address is exactly 16 bytes long.
    uint32_t buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const override;
    uint32_t getEstimatedSize() const noexcept override { return addr.length(); }

private:
    Bytes addr;
};

} // namespace orrin

#endif
