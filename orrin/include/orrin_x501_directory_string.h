#ifndef ORRIN_X501_DIRECTORY_STRING_H
#define ORRIN_X501_DIRECTORY_STRING_H

#include "orrin_asn1_archiver.h"
#include "orrin_asn1_tags.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// The X.520 DirectoryString CHOICE: a TeletexString, PrintableString,
// UniversalString, UTF8String or BMPString. The contents octets are kept
// exactly as encoded (UTF-16 or UCS-4 octets for BMPString and
// UniversalString): no character-set conversion, so a value re-encodes to
// the octets it came from. A default object is an empty UTF8String.
class X501DirectoryString : public Asn1Archiver {
public:
    // The tag32 of each choice.
    static constexpr uint32_t UTF8_STRING = TAG_UTF8_STRING;
    static constexpr uint32_t PRINTABLE_STRING = TAG_PRINTABLE_STRING;
    static constexpr uint32_t TELETEX_STRING = TAG_TELETEX_STRING;
    static constexpr uint32_t UNIVERSAL_STRING = TAG_UNIVERSAL_STRING;
    static constexpr uint32_t BMP_STRING = TAG_BMP_STRING;

    using Asn1Archiver::fromBer;

    X501DirectoryString();
    X501DirectoryString(const X501DirectoryString& other);
    X501DirectoryString& operator=(const X501DirectoryString& other);
    ~X501DirectoryString() override;

    uint32_t getTag() const noexcept { return tag; }
    const String& getValue() const noexcept { return value; }
    // The contents octets and their string type; a tag32 of another type
    // raises ErrorCode::INVALID_ARGUMENT "Invalid directory string type.
    // tag32 = %08x.".
    void setValue(uint32_t tag32, const String& octets);

    // Reads one string of the five types; a constructed (segmented) BER
    // string is joined. Another tag, IA5String included, or any format error
    // raises ErrorCode::MALFORMED_DATA "Invalid X.501 DirectoryString.".
    void fromBer(Asn1Parser& parser) override;
    // A primitive element of the stored type and octets.
    Bytes toDer() const override;

private:
    static bool isChoice(uint32_t tag32) noexcept;

    uint32_t tag;
    String value;
};

} // namespace orrin

#endif
