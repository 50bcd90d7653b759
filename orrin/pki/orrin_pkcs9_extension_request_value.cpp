/*
 * Holds an extension request value, which is just the extensions list. fromBer parses the list but
 * reports failures under this type's own message, and toDer returns the list's encoding as it is.
 */
#include "orrin_pkcs9_extension_request_value.h"

namespace orrin {

Pkcs9ExtensionRequestValue::Pkcs9ExtensionRequestValue() = default;

Pkcs9ExtensionRequestValue::Pkcs9ExtensionRequestValue(const Pkcs9ExtensionRequestValue& other) = default;

Pkcs9ExtensionRequestValue& Pkcs9ExtensionRequestValue::operator=(const Pkcs9ExtensionRequestValue& other) = default;

Pkcs9ExtensionRequestValue::~Pkcs9ExtensionRequestValue() = default;

void Pkcs9ExtensionRequestValue::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid PKCS#9 extensionRequest value.", [&] { extensions.fromBer(parser); });
}

Bytes Pkcs9ExtensionRequestValue::toDer() const
{
    return extensions.toDer();
}

} // namespace orrin
