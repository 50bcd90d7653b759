#ifndef ORRIN_DNS_RAW_RDATA_H
#define ORRIN_DNS_RAW_RDATA_H

#include "orrin_bytes.h"
#include "orrin_dns_rdata.h"

namespace orrin {

// The data of a record of any type without a typed form, kept as the bytes
// that stood on the wire and written back unchanged (names inside it are
// neither decompressed nor recompressed).
class DnsRawRdata : public DnsRdata {
public:
    DnsRawRdata() = default;
    DnsRawRdata(const DnsRawRdata&) = default;
    DnsRawRdata& operator=(const DnsRawRdata&) = default;

    const Bytes& getData() const noexcept { return data; }
    void setData(const Bytes& value) { data = value; }
    void clear() noexcept { data.clear(); }

    uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength) override;
    uint32_t buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const override;
    uint32_t getEstimatedSize() const noexcept override { return data.length(); }

private:
    Bytes data;
};

} // namespace orrin

#endif
