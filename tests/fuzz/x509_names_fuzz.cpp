// libFuzzer target for the decoders of names, general names, validity
// periods and extensions. The first byte picks the structure, the rest is its
// BER. Any input must end in a recoverable format error or a clean decode,
// never in a crash, a hang or a logic error; what decodes is encoded, and
// that encoding must decode and encode to itself. Decoded names are also
// compared and shown as text.

#include "orrin_asn1_archiver.h"
#include "orrin_validity_period.h"
#include "orrin_x501_dn.h"
#include "orrin_x501_general_names.h"
#include "orrin_x509_authority_key_id_value.h"
#include "orrin_x509_extensions.h"
#include "orrin_x509_old_authority_key_id_value.h"
#include "orrin_x509_subject_key_id_value.h"

#include "fuzz_round_trip.h"

#include <cstdint>
#include <cstdlib>

namespace {

using fuzz::calmly;
using fuzz::roundTrip;

void names(const orrin::cbytes& input)
{
    roundTrip<orrin::X501Dn>(input);
    orrin::X501Dn dn;
    if (!calmly([&] { dn.fromBer(input); }))
        return;
    dn.toString();
    // A name matches itself and, with its RDNs in DER order, its own DER.
    orrin::X501Dn sorted;
    sorted.fromBer(dn.toDer());
    if (!dn.equals(dn) || dn.compare(dn) != 0 || !dn.equalsExactly(dn) || dn.compareExactly(dn) != 0 ||
        dn.compare(sorted) != -sorted.compare(dn))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0xFFFF)
        return 0;
    const orrin::cbytes input(data + 1, static_cast<uint32_t>(size - 1));
    switch (data[0] % 6) {
    case 0:
        names(input);
        break;
    case 1:
        roundTrip<orrin::X501GeneralNames>(input);
        break;
    case 2:
        roundTrip<orrin::ValidityPeriod>(input);
        break;
    case 3:
        roundTrip<orrin::X509Extensions>(input);
        break;
    case 4:
        roundTrip<orrin::X509AuthorityKeyIdValue>(input);
        break;
    default:
        roundTrip<orrin::X509OldAuthorityKeyIdValue>(input);
        roundTrip<orrin::X509SubjectKeyIdValue>(input);
        break;
    }
    return 0;
}
