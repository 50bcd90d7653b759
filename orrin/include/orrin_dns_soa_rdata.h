#ifndef ORRIN_DNS_SOA_RDATA_H
#define ORRIN_DNS_SOA_RDATA_H

#include "orrin_dns_rdata.h"
#include "orrin_string.h"

namespace orrin {

// The data of an SOA record (type 6): the primary server name and the
// mailbox name, both compressed, then serial, refresh, retry, expire and
// minimum as big-endian 32-bit numbers.
class DnsSoaRdata : public DnsRdata {
public:
    DnsSoaRdata() = default;
    DnsSoaRdata(const DnsSoaRdata&) = default;
    DnsSoaRdata& operator=(const DnsSoaRdata&) = default;

    const String& getPrimaryServerName() const noexcept { return primaryServerName; }
    void setPrimaryServerName(const String& value) { primaryServerName = value; }
    const String& getMailboxName() const noexcept { return mailboxName; }
    void setMailboxName(const String& value) { mailboxName = value; }
    uint32_t getSerial() const noexcept { return serial; }
    void setSerial(uint32_t value) noexcept { serial = value; }
    uint32_t getRefresh() const noexcept { return refresh; }
    void setRefresh(uint32_t value) noexcept { refresh = value; }
    uint32_t getRetry() const noexcept { return retry; }
    void setRetry(uint32_t value) noexcept { retry = value; }
    uint32_t getExpire() const noexcept { return expire; }
    void setExpire(uint32_t value) noexcept { expire = value; }
    uint32_t getMinimum() const noexcept { return minimum; }
    void setMinimum(uint32_t value) noexcept { minimum = value; }

    // Both names must lie inside the data and 20 bytes must follow them.
    uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength) override;
    uint32_t buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const override;
    uint32_t getEstimatedSize() const noexcept override
    {
        return primaryServerName.length() + 2 + mailboxName.length() + 2 + 20;
    }

private:
    String primaryServerName;
    String mailboxName;
    uint32_t serial = 0;
    uint32_t refresh = 0;
    uint32_t retry = 0;
    uint32_t expire = 0;
    uint32_t minimum = 0;
};

} // namespace orrin

#endif
