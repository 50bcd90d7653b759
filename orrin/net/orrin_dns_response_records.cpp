/*
 * Holds a DNS response's answer, authority and additional record lists and combines them.
 * getMinTtl scans all three lists. merge appends only records for which no held record compares
 * equal, that is, compare returns 0. putAuthority keeps one authority record per name.
 */
#include "orrin_dns_response_records.h"

namespace orrin {

// Returns 0 when all three lists are empty; otherwise the smallest TTL across them, e.g. 300, 60
// and 3600 give 60.
uint32_t DnsResponseRecords::getMinTtl() const noexcept
{
    bool any = false;
    uint32_t least = 0;
    for (const DnsResourceRecordL* list : {&answers, &authorities, &additionals}) {
        for (const DnsResourceRecord& record : *list) {
            if (!any || record.getTtl() < least)
                least = record.getTtl();
            any = true;
        }
    }
    return least;
}

void DnsResponseRecords::clear()
{
    answers.clear();
    authorities.clear();
    additionals.clear();
}

void DnsResponseRecords::mergeInto(DnsResourceRecordL& target, const DnsResourceRecordL& records)
{
    // Iterate over a shared copy: records may be the target itself.
    const DnsResourceRecordL incoming = records;
    for (const DnsResourceRecord& record : incoming) {
        bool present = false;
        for (const DnsResourceRecord& held : static_cast<const DnsResourceRecordL&>(target)) {
            if (held.compare(record) == 0) {
                present = true;
                break;
            }
        }
        if (!present)
            target.push_back(record);
    }
}

void DnsResponseRecords::merge(const DnsResponseRecords& other)
{
    // Copying first lets merge(*this) work without reading lists while they grow.
    const DnsResponseRecords copy = other;
    mergeInto(answers, copy.answers);
    mergeInto(authorities, copy.authorities);
    mergeInto(additionals, copy.additionals);
}

// Names match case-insensitively, so "Example.COM" replaces "example.com" in its current position;
// only the first match is replaced.
void DnsResponseRecords::putAuthority(const DnsResourceRecord& record)
{
    for (DnsResourceRecord& held : authorities) {
        if (held.getName().casecmp(record.getName()) == 0) {
            held = record;
            return;
        }
    }
    authorities.push_back(record);
}

} // namespace orrin
