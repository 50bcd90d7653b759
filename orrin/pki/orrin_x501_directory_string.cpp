/*
 * Holds a DirectoryString choice as a tag32 and the value's octets, limited to UTF8, Printable,
 * Teletex, Universal and BMP strings. Both setValue and fromBer check the tag with isChoice before
 * storing anything. toDer writes the stored tag and octets as one element.
 */
#include "orrin_x501_directory_string.h"

#include "orrin_asn1_util.h"
#include "orrin_der_encoder.h"

namespace orrin {

// The choice defaults to UTF8String, and the value keeps its default.
X501DirectoryString::X501DirectoryString() : tag(UTF8_STRING) {}

X501DirectoryString::X501DirectoryString(const X501DirectoryString& other) = default;

X501DirectoryString& X501DirectoryString::operator=(const X501DirectoryString& other) = default;

X501DirectoryString::~X501DirectoryString() = default;

bool X501DirectoryString::isChoice(uint32_t tag32) noexcept
{
    switch (tag32) {
    case UTF8_STRING:
    case PRINTABLE_STRING:
    case TELETEX_STRING:
    case UNIVERSAL_STRING:
    case BMP_STRING:
        return true;
    default:
        return false;
    }
}

void X501DirectoryString::setValue(uint32_t tag32, const String& octets)
{
    if (!isChoice(tag32))
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid directory string type. tag32 = %08x.", tag32);
    tag = tag32;
    value = octets;
}

void X501DirectoryString::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.501 DirectoryString.", [&] {
        // BER may split a universal string into segments; the value readers
        // join them, and the choice is the same string type.
        const uint32_t read = parser.readTag32AndLen();
        // Clearing the constructed bit lets a segmented string match its choice; the error below
        // still reports the tag as it was read.
        const uint32_t type = read & ~Asn1Util::CONSTRUCTED;
        if (!isChoice(type))
            ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid directory string type. tag32 = %08x.", read);
        String octets;
        switch (type) {
        case UTF8_STRING:
            octets = parser.readUtf8StringValue();
            break;
        case PRINTABLE_STRING:
            octets = parser.readPrintableStringValue();
            break;
        case TELETEX_STRING:
            octets = parser.readTeletexStringValue();
            break;
        case UNIVERSAL_STRING:
            octets = parser.readUniversalStringValue();
            break;
        // Only BMP can reach this case, because isChoice admitted just five tags and the other
        // four have their own cases.
        default:
            octets = parser.readBmpStringValue();
            break;
        }
        tag = type;
        value = octets;
    });
}

Bytes X501DirectoryString::toDer() const
{
    // The stored tag never carries the constructed bit, so a value read in segments is written
    // back as a single element.
    return DerEncoder().addTlv(tag, static_cast<cstring>(value)).getBytes();
}

} // namespace orrin
