/*
 * Keeps the answer, authority and additional records gathered from replies, in arrival order,
 * adding only records that compare unequal to every one already held.
 */
#include "orrin_nbt_response_records.h"

namespace orrin {

void NbtResponseRecords::clear()
{
    answers.clear();
    authorities.clear();
    additionals.clear();
}

void NbtResponseRecords::mergeInto(NbtResourceRecordL& target, const NbtResourceRecordL& records)
{
    // A shared copy keeps the walk valid when records is the target itself.
    const NbtResourceRecordL incoming = records;
    for (const NbtResourceRecord& record : incoming.getPayload()) {
        bool present = false;
        for (const NbtResourceRecord& held : target.getPayload()) {
            // Duplicates are found with compare, so a record already in target, or one added
            // earlier from the same input, is skipped; each record costs a scan of target.
            if (held.compare(record) == 0) {
                present = true;
                break;
            }
        }
        if (!present)
            target.push_back(record);
    }
}

void NbtResponseRecords::merge(const NbtResponseRecords& other)
{
    // Copying other lets an object merge itself without its lists changing during the walk.
    const NbtResponseRecords copy = other;
    mergeInto(answers, copy.answers);
    mergeInto(authorities, copy.authorities);
    mergeInto(additionals, copy.additionals);
}

} // namespace orrin
