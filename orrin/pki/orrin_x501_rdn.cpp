/*
 * Holds the AVAs of one relative distinguished name and reads them from a SET. It writes them back
 * through DerSetOf (toDer) or in stored list order (toBer). Three comparisons are offered. compare
 * ignores AVA order by sorting both sides with X501Ava::compare. equals pairs the AVAs with
 * X501Ava::equals in any order. compareExactly walks both lists in stored order.
 */
#include "orrin_x501_rdn.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_der_set_of.h"

#include <algorithm>
#include <vector>

namespace orrin {

namespace {

// The AVAs in the matching order; equal ones stay side by side, so two
// RDNs with the same count always compare element for element.
std::vector<const X501Ava*> sortedForMatching(const std::list<X501Ava>& avas)
{
    std::vector<const X501Ava*> sorted;
    sorted.reserve(avas.size());
    for (const X501Ava& ava : avas)
        sorted.push_back(&ava);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const X501Ava* a, const X501Ava* b) { return a->compare(*b) < 0; });
    return sorted;
}

// Gives -1, 0 or 1 for two sizes, so the RDN with fewer AVAs sorts first.
int compareCounts(size_t a, size_t b) noexcept
{
    return a == b ? 0 : (a > b ? 1 : -1);
}

} // namespace

X501Rdn::X501Rdn() = default;

X501Rdn::X501Rdn(const X501Rdn& other) = default;

X501Rdn& X501Rdn::operator=(const X501Rdn& other) = default;

X501Rdn::X501Rdn(Asn1Parser& parser)
{
    fromBer(parser);
}

X501Rdn::~X501Rdn() = default;

// Counts decide first. With equal counts, both sides are sorted and compared pair by pair, so
// {A,B} and {B,A} give 0. The first unequal pair gives the result.
int X501Rdn::compare(const X501Rdn& other) const
{
    const int counts = compareCounts(size(), other.size());
    if (counts != 0)
        return counts;
    const std::vector<const X501Ava*> mine = sortedForMatching(getPayload());
    const std::vector<const X501Ava*> theirs = sortedForMatching(other.getPayload());
    for (size_t i = 0; i < mine.size(); ++i) {
        const int order = mine[i]->compare(*theirs[i]);
        if (order != 0)
            return order;
    }
    return 0;
}

// Each AVA of this RDN must claim a distinct AVA of other, and a claimed one is removed so it
// cannot match twice. For example, {A,A} against {A,B} fails at the second A.
bool X501Rdn::equals(const X501Rdn& other) const
{
    if (size() != other.size())
        return false;
    std::list<const X501Ava*> unpaired;
    for (const X501Ava& ava : other.getPayload())
        unpaired.push_back(&ava);
    for (const X501Ava& ava : getPayload()) {
        const auto match = std::find_if(unpaired.begin(), unpaired.end(),
                                        [&](const X501Ava* candidate) { return ava.equals(*candidate); });
        if (match == unpaired.end())
            return false;
        unpaired.erase(match);
    }
    return true;
}

// No sorting is done, so {A,B} against {B,A} is unequal. The count check first guarantees that
// theirs never runs past the end of other's list.
int X501Rdn::compareExactly(const X501Rdn& other) const noexcept
{
    const int counts = compareCounts(size(), other.size());
    if (counts != 0)
        return counts;
    auto theirs = other.getPayload().begin();
    for (const X501Ava& ava : getPayload()) {
        const int order = ava.compareExactly(*theirs++);
        if (order != 0)
            return order;
    }
    return 0;
}

void X501Rdn::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.501 Relative Distinguished Name.", [&] {
        clear();
        const uint32_t level = parser.enter(TAG_SET);
        while (!parser.eoc())
            add(X501Ava(parser));
        parser.leave(level);
    });
}

// The AVA encodings are collected in a DerSetOf, not appended in list order as toBer does.
Bytes X501Rdn::toDer() const
{
    DerSetOf avas;
    for (const X501Ava& ava : getPayload())
        avas.add(ava.toDer());
    return avas.toDer(TAG_SET);
}

// The AVAs are written in list order with no reordering.
Bytes X501Rdn::toBer() const
{
    DerEncoder encoder;
    for (const X501Ava& ava : getPayload())
        encoder.append(ava.toDer());
    return encoder.wrapSet().getBytes();
}

} // namespace orrin
