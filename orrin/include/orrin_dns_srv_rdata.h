#ifndef ORRIN_DNS_SRV_RDATA_H
#define ORRIN_DNS_SRV_RDATA_H

#include "orrin_dns_rdata.h"
#include "orrin_string.h"

namespace orrin {

// The data of an SRV record (type 33): priority, weight and port as
// big-endian 16-bit numbers, then the target name, compressed like every
// other name.
class DnsSrvRdata : public DnsRdata {
public:
    DnsSrvRdata() = default;
    DnsSrvRdata(const DnsSrvRdata&) = default;
    DnsSrvRdata& operator=(const DnsSrvRdata&) = default;

    uint16_t getPriority() const noexcept { return priority; }
    void setPriority(uint16_t value) noexcept { priority = value; }
    uint16_t getWeight() const noexcept { return weight; }
    void setWeight(uint16_t value) noexcept { weight = value; }
    uint16_t getPort() const noexcept { return port; }
    void setPort(uint16_t value) noexcept { port = value; }
    const String& getTarget() const noexcept { return target; }
    void setTarget(const String& value) { target = value; }

    // At least 6 bytes; the target must lie inside the data.
    uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength) override;
    uint32_t buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const override;
    uint32_t getEstimatedSize() const noexcept override { return target.length() + 2 + 6; }

private:
    uint16_t priority = 0;
    uint16_t weight = 0;
    uint16_t port = 0;
    String target;
};

} // namespace orrin

#endif
