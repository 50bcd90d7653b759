#ifndef ORRIN_NBT_RESPONSE_RECORDS_H
#define ORRIN_NBT_RESPONSE_RECORDS_H

#include "orrin_nbt_resource_record.h"

namespace orrin {

// The answer, authority and additional records gathered from the answers
// to one NetBIOS query. Two records are duplicates when
// NbtResourceRecord::compare gives 0.
class NbtResponseRecords {
public:
    NbtResponseRecords() = default;
    NbtResponseRecords(const NbtResponseRecords&) = default;
    NbtResponseRecords& operator=(const NbtResponseRecords&) = default;
    virtual ~NbtResponseRecords() = default;

    bool isEmpty() const noexcept { return answers.empty() && authorities.empty() && additionals.empty(); }
    const NbtResourceRecordL& getAnswers() const noexcept { return answers; }
    const NbtResourceRecordL& getAuthorities() const noexcept { return authorities; }
    const NbtResourceRecordL& getAdditionals() const noexcept { return additionals; }
    void clear();

    // Append a copy of each record with no duplicate in the target list yet,
    // checking also against records appended by the same call.
    void mergeAnswers(const NbtResourceRecordL& records) { mergeInto(answers, records); }
    void mergeAuthorities(const NbtResourceRecordL& records) { mergeInto(authorities, records); }
    void mergeAdditionals(const NbtResourceRecordL& records) { mergeInto(additionals, records); }
    void merge(const NbtResponseRecords& other);

private:
    static void mergeInto(NbtResourceRecordL& target, const NbtResourceRecordL& records);

    NbtResourceRecordL answers;
    NbtResourceRecordL authorities;
    NbtResourceRecordL additionals;
};

} // namespace orrin

#endif
