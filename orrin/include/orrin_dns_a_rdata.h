#ifndef ORRIN_DNS_A_RDATA_H
#define ORRIN_DNS_A_RDATA_H

#include "orrin_bytes.h"
#include "orrin_dns_rdata.h"

namespace orrin {

// The data of an A record (type 1): an address of 4 bytes, on the wire as
// those bytes.
class DnsARdata : public DnsRdata {
public:
    static constexpr uint32_t ADDRESS_LENGTH = 4;

    DnsARdata() = default;
    // Takes the bytes as they are; an address of another length is refused
    // when the record is built.
    explicit DnsARdata(const Bytes& addr) : addr(addr) {}
    DnsARdata(const DnsARdata&) = default;
    DnsARdata& operator=(const DnsARdata&) = default;

    const Bytes& getAddr() const noexcept { return addr; }
    void setAddr(const Bytes& value) { addr = value; }

    // Fails unless rdlength is exactly 4.
    uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength) override;
    // Fails unless the address is exactly 4 bytes long.
    uint32_t buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const override;
    uint32_t getEstimatedSize() const noexcept override { return addr.length(); }

private:
    Bytes addr;
};

} // namespace orrin

#endif
