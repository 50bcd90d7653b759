#ifndef ORRIN_PKCS9_EXTENSION_REQUEST_H
#define ORRIN_PKCS9_EXTENSION_REQUEST_H

#include "orrin_cbytes.h"
#include "orrin_pkcs9_extension_request_value.h"
#include "orrin_x501_attribute.h"
#include "orrin_x501_attribute_archiver_impl_helper1.h"

namespace orrin {

// The typed view of a PKCS#9 extensionRequest attribute
// (1.2.840.113549.1.9.14): at once the attribute archiver (parseAttribute,
// toAttribute) and its value, the requested extensions.
class Pkcs9ExtensionRequest : public X501AttributeArchiverImplHelper1<Pkcs9ExtensionRequestValue> {
public:
    // No extensions.
    Pkcs9ExtensionRequest();
    // The extensions of the attribute, with parseAttribute's errors: another
    // attribute type raises ErrorCode::INVALID_ARGUMENT "This X.501
    // attribute type is not 'PKCS#9 extension request'.", no value or
    // several values raise the attribute's own errors, a value that is not
    // Extensions raises ErrorCode::MALFORMED_DATA "Invalid PKCS#9
    // extensionRequest value.".
    explicit Pkcs9ExtensionRequest(const X501Attribute& attribute);
    ~Pkcs9ExtensionRequest() override;

    // "PKCS#9 extension request".
    const char* getName() const override;
    // Pkcs9Type::EXTENSION_REQUEST.
    cbytes getType() const override;
};

} // namespace orrin

#endif
