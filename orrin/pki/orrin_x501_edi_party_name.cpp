/*
 * Decodes and encodes an EDI party name as a SEQUENCE of directory strings: an optional
 * nameAssigner and a required partyName, each under its own explicit context tag. The
 * NAME_ASSIGNER bit in flags records whether the optional part was present. toDer writes that part
 * only when the bit is set.
 */
#include "orrin_x501_edi_party_name.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

namespace {

constexpr uint32_t TAG_NAME_ASSIGNER = 0xA0000000;
constexpr uint32_t TAG_PARTY_NAME = 0xA0000001;

// The directory string inside an explicit tag.
void readExplicit(Asn1Parser& parser, uint32_t tag32, X501DirectoryString& out)
{
    const uint32_t level = parser.enter(tag32);
    out.fromBer(parser);
    parser.leave(level);
}

} // namespace

X501EdiPartyName::X501EdiPartyName(const X501EdiPartyName& other) = default;

X501EdiPartyName& X501EdiPartyName::operator=(const X501EdiPartyName& other) = default;

X501EdiPartyName::X501EdiPartyName(Asn1Parser& parser) : flags(0)
{
    fromBer(parser);
}

X501EdiPartyName::~X501EdiPartyName() = default;

void X501EdiPartyName::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.501 EdiPartyName.", [&] {
        // Flags are reset first so that a nameAssigner from an earlier decode is not reported as
        // present.
        flags = 0;
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        if (parser.nextTagIs(TAG_NAME_ASSIGNER)) {
            readExplicit(parser, TAG_NAME_ASSIGNER, nameAssigner);
            flags |= NAME_ASSIGNER;
        } else {
            // An absent nameAssigner is reset to the default directory string.
            nameAssigner = X501DirectoryString();
        }
        readExplicit(parser, TAG_PARTY_NAME, partyName);
        parser.leave(level);
    });
}

Bytes X501EdiPartyName::toDer() const
{
    DerEncoder encoder;
    if (hasFields(NAME_ASSIGNER))
        encoder.append(DerEncoder().append(nameAssigner.toDer()).wrap(TAG_NAME_ASSIGNER).getBytes());
    encoder.append(DerEncoder().append(partyName.toDer()).wrap(TAG_PARTY_NAME).getBytes());
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
