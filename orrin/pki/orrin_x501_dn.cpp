/*
 * Models a distinguished name as an ordered list of X501Rdn, decoded from and encoded as a
 * SEQUENCE of RDNs in stored order. The four comparisons share compareWith and differ only in the
 * per-RDN rule. toString formats through an X501DnNotation with its default settings.
 */
#include "orrin_x501_dn.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_x501_dn_notation.h"

namespace orrin {

X501Dn::X501Dn() = default;

X501Dn::X501Dn(const X501Dn& other) = default;

X501Dn& X501Dn::operator=(const X501Dn& other) = default;

X501Dn::X501Dn(Asn1Parser& parser)
{
    fromBer(parser);
}

X501Dn::~X501Dn() = default;

void X501Dn::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.501 Distinguished Name.", [&] {
        clear();
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        while (!parser.eoc())
            add(X501Rdn(parser));
        parser.leave(level);
    });
}

Bytes X501Dn::toDer() const
{
    DerEncoder encoder;
    for (const X501Rdn& rdn : getPayload())
        encoder.append(rdn.toDer());
    return encoder.wrapSequence().getBytes();
}

template <class RdnOrder>
int X501Dn::compareWith(const X501Dn& other, RdnOrder rdnOrder) const
{
    // Length decides first: a name with three RDNs orders after one with two, whatever their
    // contents. Names of equal length are compared RDN by RDN, and the first nonzero result wins.
    if (size() != other.size())
        return size() > other.size() ? 1 : -1;
    auto theirs = other.getPayload().begin();
    for (const X501Rdn& rdn : getPayload()) {
        const int order = rdnOrder(rdn, *theirs++);
        if (order != 0)
            return order;
    }
    return 0;
}

int X501Dn::compareExactly(const X501Dn& other) const
{
    return compareWith(other, [](const X501Rdn& a, const X501Rdn& b) { return a.compareExactly(b); });
}

int X501Dn::compare(const X501Dn& other) const
{
    return compareWith(other, [](const X501Rdn& a, const X501Rdn& b) { return a.compare(b); });
}

bool X501Dn::equals(const X501Dn& other) const
{
    // Mapping a mismatch to 1 makes only the zero test meaningful, and the zero test is all that
    // equals uses.
    return compareWith(other, [](const X501Rdn& a, const X501Rdn& b) { return a.equals(b) ? 0 : 1; }) == 0;
}

bool X501Dn::equalsExactly(const X501Dn& other) const
{
    return compareWith(other, [](const X501Rdn& a, const X501Rdn& b) { return a.equalsExactly(b) ? 0 : 1; }) == 0;
}

String X501Dn::toString() const
{
    String text;
    X501DnNotation().format(text, *this);
    return text;
}

} // namespace orrin
