// libFuzzer target for the decoders of certificates and certificate
// requests' structures: the TBSCertificate, the signed certificate, the
// CRMF certificate template and optional validity, and the PKCS#9
// extensionRequest value. The first byte picks the structure, the rest is
// its BER. A signed certificate that decodes also keeps the bytes it was
// made from.

#include "orrin_crmf_cert_template.h"
#include "orrin_crmf_optional_validity.h"
#include "orrin_pkcs9_extension_request_value.h"
#include "orrin_x509_cert.h"
#include "orrin_x509_cert_fields.h"
#include "orrin_x509_signed_cert_fields.h"

#include "fuzz_round_trip.h"

#include <cstdint>
#include <cstdlib>

namespace {

void certificate(const orrin::cbytes& input)
{
    fuzz::roundTrip<orrin::X509SignedCertFields>(input);
    const orrin::Bytes der(input);
    fuzz::calmly([&] {
        const orrin::X509Cert cert(der);
        if (cert.getDer() != der)
            std::abort();
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0xFFFF)
        return 0;
    const orrin::cbytes input(data + 1, static_cast<uint32_t>(size - 1));
    switch (data[0] % 5) {
    case 0:
        fuzz::roundTrip<orrin::X509CertFields>(input);
        break;
    case 1:
        certificate(input);
        break;
    case 2:
        fuzz::roundTrip<orrin::CrmfCertTemplate>(input);
        break;
    case 3:
        fuzz::roundTrip<orrin::CrmfOptionalValidity>(input);
        break;
    default:
        fuzz::roundTrip<orrin::Pkcs9ExtensionRequestValue>(input);
        break;
    }
    return 0;
}
