#ifndef ORRIN_DNS_RESPONSE_RECORDS_H
#define ORRIN_DNS_RESPONSE_RECORDS_H

#include "orrin_dns_resource_record.h"

#include <cstdint>

namespace orrin {

// The answer, authority and additional records gathered for one lookup,
// possibly from several responses. Copies share the three lists until one
// side changes them. Two records are duplicates when
// DnsResourceRecord::compare gives 0 (owner name with its letter case, type,
// class and data; never the TTL). Raises nothing but lack of memory.
class DnsResponseRecords {
public:
    DnsResponseRecords() = default;
    DnsResponseRecords(const DnsResponseRecords&) = default;
    DnsResponseRecords& operator=(const DnsResponseRecords&) = default;
    virtual ~DnsResponseRecords() = default;

    // True when all three lists are empty.
    bool isEmpty() const noexcept { return answers.empty() && authorities.empty() && additionals.empty(); }
    const DnsResourceRecordL& getAnswers() const noexcept { return answers; }
    const DnsResourceRecordL& getAuthorities() const noexcept { return authorities; }
    const DnsResourceRecordL& getAdditionals() const noexcept { return additionals; }
    // The smallest TTL over every record of the three lists; 0 without records.
    uint32_t getMinTtl() const noexcept;
    void clear();

    // Append a copy without looking for duplicates.
    void addAnswer(const DnsResourceRecord& record) { answers.push_back(record); }
    void addAuthority(const DnsResourceRecord& record) { authorities.push_back(record); }
    void addAdditional(const DnsResourceRecord& record) { additionals.push_back(record); }

    // Append a copy of each incoming record that has no duplicate in the
    // target list yet (including those appended by this same call); an
    // earlier copy keeps its TTL.
    void mergeAnswers(const DnsResourceRecordL& records) { mergeInto(answers, records); }
    void mergeAdditionals(const DnsResourceRecordL& records) { mergeInto(additionals, records); }
    // Merges all three lists of other, each into its counterpart.
    void merge(const DnsResponseRecords& other);
    // Replaces the first authority record whose owner name equals the
    // record's without regard to ASCII case, or appends when there is none:
    // at most one authority record per owner name, the latest.
    void putAuthority(const DnsResourceRecord& record);

private:
    static void mergeInto(DnsResourceRecordL& target, const DnsResourceRecordL& records);

    DnsResourceRecordL answers;
    DnsResourceRecordL authorities;
    DnsResourceRecordL additionals;
};

} // namespace orrin

#endif
