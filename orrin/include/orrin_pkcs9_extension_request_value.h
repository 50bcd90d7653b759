#ifndef ORRIN_PKCS9_EXTENSION_REQUEST_VALUE_H
#define ORRIN_PKCS9_EXTENSION_REQUEST_VALUE_H

#include "orrin_asn1_archiver.h"
#include "orrin_x509_extensions.h"

namespace orrin {

// The value of the PKCS#9 extensionRequest attribute: exactly an
// Extensions SEQUENCE OF Extension, the extensions a certificate request
// asks the issuer for.
class Pkcs9ExtensionRequestValue : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    // No extensions.
    Pkcs9ExtensionRequestValue();
    Pkcs9ExtensionRequestValue(const Pkcs9ExtensionRequestValue& other);
    Pkcs9ExtensionRequestValue& operator=(const Pkcs9ExtensionRequestValue& other);
    ~Pkcs9ExtensionRequestValue() override;

    const X509Extensions& getExtensions() const noexcept { return extensions; }
    // Shares the list copy-on-write.
    void setExtensions(const X509Extensions& value) { extensions = value; }

    // Anything that is not an Extensions SEQUENCE raises
    // ErrorCode::MALFORMED_DATA "Invalid PKCS#9 extensionRequest value.".
    void fromBer(Asn1Parser& parser) override;
    // The Extensions' DER; no extensions give 30 00.
    Bytes toDer() const override;

private:
    X509Extensions extensions;
};

} // namespace orrin

#endif
