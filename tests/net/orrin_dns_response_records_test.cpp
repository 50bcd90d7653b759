/*
 * Checks DnsResponseRecords, which holds answer, authority and additional sections of resource
 * records. The tests cover the minimum TTL across all sections, duplicate dropping when records
 * are merged, one authority per owner name in putAuthority, and copies that do not share storage.
 * Address records come from addressRecord, and SOA records come from the local soaRecord helper.
 */
#include "dns_test_records.h"
#include "orrin_dns_response_records.h"
#include "orrin_dns_soa_rdata.h"

#include <gtest/gtest.h>

using namespace orrin;
using dns_test::addressRecord;

namespace {

// Builds an SOA record whose only distinguishing data is its owner and primary server name, with
// TTL 300. putAuthority can then be checked by which mname survives.
DnsResourceRecord soaRecord(const char* owner, const char* mname)
{
    DnsResourceRecord record;
    record.setName(String(owner));
    record.createResourceSoa().setPrimaryServerName(String(mname));
    record.setTtl(300);
    return record;
}

} // namespace

TEST(DnsResponseRecords, MinTtlOverAllSections)
{
    DnsResponseRecords records;
    EXPECT_TRUE(records.isEmpty());
    // An empty set of sections reports a minimum TTL of 0.
    EXPECT_EQ(0u, records.getMinTtl());
    records.addAdditional(addressRecord("a.example", {192, 0, 2, 1}, 3600));
    EXPECT_FALSE(records.isEmpty());
    records.addAuthority(addressRecord("b.example", {192, 0, 2, 2}, 60));
    records.addAnswer(addressRecord("c.example", {192, 0, 2, 3}, 0x80000000u));
    // The minimum is taken over all three sections: of 3600 (additional), 60 (authority) and
    // 0x80000000 (answer), the result is 60.
    EXPECT_EQ(60u, records.getMinTtl());
    records.clear();
    EXPECT_TRUE(records.isEmpty());
}

TEST(DnsResponseRecords, MergeDropsDuplicatesButKeepsCaseVariants)
{
    DnsResourceRecordL incoming;
    incoming.push_back(addressRecord("host.example", {192, 0, 2, 1}, 300));
    incoming.push_back(addressRecord("host.example", {192, 0, 2, 1}, 300));
    incoming.push_back(addressRecord("HOST.example", {192, 0, 2, 1}, 300));
    DnsResponseRecords records;
    records.mergeAnswers(incoming);
    // The exact duplicate is dropped, but "HOST.example" is kept beside "host.example", so name
    // comparison in mergeAnswers is case-sensitive.
    ASSERT_EQ(2u, records.getAnswers().size());

    // Only the TTL differs: the record already held stays, with its TTL.
    DnsResourceRecordL later;
    later.push_back(addressRecord("host.example", {192, 0, 2, 1}, 5));
    records.mergeAnswers(later);
    ASSERT_EQ(2u, records.getAnswers().size());
    EXPECT_EQ(300u, records.getAnswers().front().getTtl());

    DnsResponseRecords other;
    other.addAnswer(addressRecord("host.example", {192, 0, 2, 9}, 30));
    other.addAdditional(addressRecord("ns.example", {192, 0, 2, 53}, 30));
    other.addAdditional(addressRecord("ns.example", {192, 0, 2, 53}, 30));
    records.merge(other);
    EXPECT_EQ(3u, records.getAnswers().size());
    EXPECT_EQ(1u, records.getAdditionals().size());
    // Merging a set into itself adds nothing, because every record is already present.
    records.merge(records);
    EXPECT_EQ(3u, records.getAnswers().size());
}

TEST(DnsResponseRecords, PutAuthorityKeepsOnePerOwnerName)
{
    DnsResponseRecords records;
    records.putAuthority(soaRecord("example", "ns1.example"));
    // Owner names match here without regard to case: "EXAMPLE" replaces "example", and the later
    // mname ns2.example is kept.
    records.putAuthority(soaRecord("EXAMPLE", "ns2.example"));
    ASSERT_EQ(1u, records.getAuthorities().size());
    EXPECT_EQ(String("ns2.example"), records.getAuthorities().front().getResourceSoa().getPrimaryServerName());
    records.putAuthority(soaRecord("other", "ns.other"));
    EXPECT_EQ(2u, records.getAuthorities().size());
}

TEST(DnsResponseRecords, CopiesAreIndependent)
{
    DnsResponseRecords records;
    records.addAnswer(addressRecord("host.example", {192, 0, 2, 1}, 300));
    DnsResponseRecords copy = records;
    copy.addAnswer(addressRecord("host.example", {192, 0, 2, 2}, 300));
    EXPECT_EQ(1u, records.getAnswers().size());
    EXPECT_EQ(2u, copy.getAnswers().size());
}
