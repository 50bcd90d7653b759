/*
 * Builds DNS resource records for the resolver tests: either an address record whose bytes come
 * from the listed values, or a CNAME record pointing at a target name, each with the given owner
 * name and TTL.
 */
#ifndef TESTS_NET_DNS_TEST_RECORDS_H
#define TESTS_NET_DNS_TEST_RECORDS_H

// Small builders of DNS records for the resolver tests.

#include "orrin_bytes.h"
#include "orrin_dns_cname_rdata.h"
#include "orrin_dns_resource_record.h"
#include "orrin_string.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace dns_test {

inline orrin::DnsResourceRecord addressRecord(const char* name, std::initializer_list<uint8_t> addr, uint32_t ttl)
{
    const std::vector<uint8_t> bytes(addr);
    orrin::DnsResourceRecord record;
    record.setName(orrin::String(name));
    // The address length follows the list, so {192, 0, 2, 7} gives a 4-byte address.
    record.setResourceAddr(orrin::Bytes(bytes.data(), static_cast<uint32_t>(bytes.size())));
    record.setTtl(ttl);
    return record;
}

inline orrin::DnsResourceRecord cnameRecord(const char* name, const char* target, uint32_t ttl)
{
    orrin::DnsResourceRecord record;
    record.setName(orrin::String(name));
    record.createResourceCname().setName(orrin::String(target));
    record.setTtl(ttl);
    return record;
}

} // namespace dns_test

#endif
