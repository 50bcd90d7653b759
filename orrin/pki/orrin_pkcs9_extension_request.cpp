/*
 * Names the PKCS#9 extension request attribute, with its description and its type identifier from
 * Pkcs9Type; the constructor from an X501Attribute hands parsing to parseAttribute.
 */
#include "orrin_pkcs9_extension_request.h"

#include "orrin_pkcs9_type.h"

namespace orrin {

Pkcs9ExtensionRequest::Pkcs9ExtensionRequest() = default;

Pkcs9ExtensionRequest::Pkcs9ExtensionRequest(const X501Attribute& attribute)
{
    parseAttribute(attribute);
}

Pkcs9ExtensionRequest::~Pkcs9ExtensionRequest() = default;

const char* Pkcs9ExtensionRequest::getName() const
{
    return "PKCS#9 extension request";
}

cbytes Pkcs9ExtensionRequest::getType() const
{
    return Pkcs9Type::EXTENSION_REQUEST;
}

} // namespace orrin
