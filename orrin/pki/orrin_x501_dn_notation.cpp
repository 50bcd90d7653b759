/*
 * Renders an X501Dn as text. RDNs are written in reverse of stored order and joined by the
 * separator; the AVAs of each RDN are written as type=value, sorted, and joined by '+'. A type
 * becomes its short name from AT_INFOS, or its dotted OID if it has none. A value with a one-octet
 * text string tag goes through escapeValue after its segments are joined and BMP or Universal
 * strings are transcoded to UTF-8. Any other value is written as '#' and the hex of its whole
 * encoding. The flags control non-ASCII hex escapes and backslash escapes.
 */
#include "orrin_x501_dn_notation.h"

#include "orrin_asn1_tags.h"
#include "orrin_asn1_util.h"
#include "orrin_char_coding.h"
#include "orrin_der_encoder.h"
#include "orrin_exception.h"
#include "orrin_pointer_asn1_parse_context.h"
#include "orrin_unicode_util.h"
#include "orrin_x501_ava_type.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orrin {

namespace {

// The constructed bit of a one-octet identifier.
constexpr uint8_t CONSTRUCTED_OCTET = Asn1Util::CONSTRUCTED >> 24;

// Lower-case digits serve the '#' hex form, and upper-case digits serve the backslash escapes.
const char* const LOWER_HEX = "0123456789abcdef";
const char* const UPPER_HEX = "0123456789ABCDEF";

// Universal string tags whose values are written as text.
bool isTextTag(uint8_t tag) noexcept
{
    switch (tag) {
    case TAG_UTF8_STRING:
    case TAG_NUMERIC_STRING:
    case TAG_PRINTABLE_STRING:
    case TAG_TELETEX_STRING:
    case TAG_IA5_STRING:
    case TAG_VISIBLE_STRING:
    case TAG_GENERAL_STRING:
    case TAG_UNIVERSAL_STRING:
    case TAG_BMP_STRING:
        return true;
    default:
        return false;
    }
}

// The six white-space characters of the C locale.
bool isWhiteSpace(uint8_t byte) noexcept
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

bool isSpecial(uint32_t code) noexcept
{
    // Zero is excluded because strchr would match the string's terminator. Codes at or above 0x80
    // are excluded because converting to char drops the high bits, so U+012C would become 0x2C, a
    // comma.
    return code < 0x80 && code != 0 && std::strchr(",=+\"\\<>;", static_cast<int>(code)) != nullptr;
}

bool isControl(uint32_t code) noexcept
{
    return code < 0x20 || code == 0x7F;
}

// One character of the value: its code and its bytes.
struct Character {
    uint32_t code;
    // This pointer goes into the value being split, so it is valid only while that value's bytes
    // exist.
    const uint8_t* begin;
    uint32_t length;
};

// The value cut into UTF-8 characters; a malformed sequence is one
// character of code U+FFFD.
std::vector<Character> characters(const cbytes& value)
{
    std::vector<Character> out;
    const uint8_t* p = value.data;
    const uint8_t* const end = value.data + value.length;
    while (p < end) {
        Character c{0, p, 0};
        c.length = UnicodeUtil::decodeUtf8(&c.code, p, end);
        if (c.length == 0) {
            // Cannot happen for a non-empty range; guards the loop anyway.
            c.code = *p;
            c.length = 1;
        }
        out.push_back(c);
        p += c.length;
    }
    return out;
}

// The character is written byte by byte as hex escapes.
bool needsHexEscape(uint32_t code, uint32_t flags) noexcept
{
    return isControl(code) || ((flags & X501DnNotation::ESCAPE_NON_ASCII) != 0 && code > 0x7F);
}

void appendHexEscapes(String& out, const Character& c)
{
    // Every byte of the character is escaped, so a tab becomes \09 and a two-byte character yields
    // two escapes.
    for (uint32_t i = 0; i < c.length; ++i) {
        out.append('\\');
        out.append(UPPER_HEX[c.begin[i] >> 4]);
        out.append(UPPER_HEX[c.begin[i] & 0x0F]);
    }
}

// The octets of a string in BER's constructed form, its segments joined;
// false when they do not parse.
bool joinSegments(const Bytes& tag, const Bytes& value, uint32_t stringTag, Bytes& joined)
{
    // The tag and value are re-encoded into one element so that the parse context can read the
    // constructed string and join its segments.
    const Bytes element = DerEncoder().addTlv(cbytes(tag), cbytes(value)).getBytes();
    try {
        PointerAsn1ParseContext context(element);
        context.peekTagAndLen();
        // joined is assigned only if the read succeeds, so on failure the caller's octets stay
        // unchanged and the caller falls back to hex.
        joined = context.readStringValue(stringTag);
        return true;
    } catch (const recoverable_application_error_exception&) {
        return false;
    }
}

void appendLowerHex(String& out, const uint8_t* data, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i) {
        out.append(LOWER_HEX[data[i] >> 4]);
        out.append(LOWER_HEX[data[i] & 0x0F]);
    }
}

} // namespace

// Each row gives the allowed value tags, the type's OID, the name written on output, and the names
// accepted for the type, including its dotted OID. The row with a null name ends every scan.
const X501DnNotation::AtInfo X501DnNotation::AT_INFOS[20] = {
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING}, X501AvaType::COMMON_NAME, "cn", {"cn", "commonName", "2.5.4.3"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING}, X501AvaType::LOCALITY_NAME, "l", {"l", "localityName", "2.5.4.7"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING},
     X501AvaType::STATE_OR_PROVINCE_NAME,
     "st",
     {"st", "stateOrProvinceName", "2.5.4.8"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING},
     X501AvaType::ORGANIZATION_NAME,
     "o",
     {"o", "org", "organization", "organizationName", "2.5.4.10"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING},
     X501AvaType::ORGANIZATIONAL_UNIT_NAME,
     "ou",
     {"ou", "organizationalUnit", "organizationalUnitName", "2.5.4.11"}},
    {{TAG_PRINTABLE_STRING}, X501AvaType::COUNTRY_NAME, "c", {"c", "countryName", "country", "2.5.4.6"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING},
     X501AvaType::STREET_ADDRESS,
     "street",
     {"street", "streetAddress", "2.5.4.9"}},
    {{TAG_IA5_STRING}, X501AvaType::DOMAIN_COMPONENT, "dc", {"dc", "domainComponent", "0.9.2342.19200300.100.1.25"}},
    {{TAG_PRINTABLE_STRING}, X501AvaType::SERIAL_NUMBER, "serialNumber", {"serialNumber", "2.5.4.5"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING}, X501AvaType::TITLE, "title", {"title", "2.5.4.12"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING}, X501AvaType::POSTAL_CODE, "postalCode", {"postalCode", "2.5.4.17"}},
    {{TAG_IA5_STRING}, X501AvaType::EMAIL_ADDRESS, "e", {"e", "emailAddress", "1.2.840.113549.1.9.1"}},
    {{TAG_PRINTABLE_STRING}, X501AvaType::DN_QUALIFIER, "dnQualifier", {"dnQualifier", "2.5.4.46"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING}, X501AvaType::SURNAME, "surname", {"sn", "surname", "2.5.4.4"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING}, X501AvaType::GIVEN_NAME, "givenName", {"givenName", "2.5.4.42"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING}, X501AvaType::INITIALS, "initials", {"initials", "2.5.4.43"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING},
     X501AvaType::GENERATION_QUALIFIER,
     "generationQualifier",
     {"generationQualifier", "2.5.4.44"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING}, X501AvaType::NAME, "name", {"name", "2.5.4.41"}},
    {{TAG_PRINTABLE_STRING, TAG_UTF8_STRING},
     X501AvaType::USER_ID,
     "uid",
     {"uid", "userId", "0.9.2342.19200300.100.1.1"}},
    {{}, cbytes(), nullptr, {}},
};

X501DnNotation::X501DnNotation() : flags(ESCAPE_NON_ASCII), multiLine(false), indent(0), separator(",") {}

const char* X501DnNotation::findName(const cbytes& oid) noexcept
{
    // This is a linear scan that compares length and then octets; nullptr tells the caller to
    // write the dotted OID instead.
    for (const AtInfo* row = AT_INFOS; row->name != nullptr; ++row)
        if (row->oid.length == oid.length && std::memcmp(row->oid.data, oid.data, oid.length) == 0)
            return row->name;
    return nullptr;
}

void X501DnNotation::appendBreak(String& out) const
{
    out.append('\n');
    for (uint32_t i = 0; i < indent; ++i)
        out.append(' ');
}

void X501DnNotation::format(String& out, const X501Dn& name) const
{
    const auto& rdns = name.getPayload();
    // Stored order is walked backwards, so stored [c=AA, o=B, cn=C] is written cn=C,o=B,c=AA.
    for (auto rdn = rdns.rbegin(); rdn != rdns.rend(); ++rdn) {
        if (rdn != rdns.rbegin()) {
            out.append(separator);
            // In multi-line mode the break follows the separator, so every line except the last
            // ends with it.
            if (multiLine)
                appendBreak(out);
        }
        formatRdn(out, *rdn, *this);
    }
}

void X501DnNotation::formatRdn(String& out, const X501Rdn& rdn, const X501DnNotation& notation)
{
    std::vector<String> texts;
    for (const X501Ava& ava : rdn.getPayload()) {
        String text;
        formatAva(text, ava, notation.flags);
        texts.push_back(text);
    }
    // Sorting the formatted texts makes the output independent of the order in which the RDN holds
    // its AVAs.
    std::sort(texts.begin(), texts.end());
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i != 0) {
            if (notation.multiLine) {
                notation.appendBreak(out);
                out.append(" + ");
            } else {
                out.append('+');
            }
        }
        out.append(texts[i]);
    }
}

void X501DnNotation::formatAva(String& out, const X501Ava& ava, uint32_t flags)
{
    const char* name = findName(ava.getType());
    if (name != nullptr)
        out.append(name);
    else
        out.append(Asn1Util::buildOidString(ava.getType()));
    out.append('=');
    formatValue(out, ava.getValueTag(), ava.getValue(), flags);
}

void X501DnNotation::formatValue(String& out, const Bytes& tag, const Bytes& value, uint32_t flags)
{
    // A multi-octet tag yields 0, which isTextTag rejects. For a one-octet tag, the constructed
    // bit is cleared so that a segmented string keeps its string type.
    const uint8_t stringTag = tag.length() == 1 ? tag.data()[0] & ~CONSTRUCTED_OCTET : 0;
    if (!isTextTag(stringTag)) {
        formatHexValue(out, tag, value);
        return;
    }
    Bytes octets = value;
    // Passing isTextTag implies a one-octet tag, so reading the first octet is in range. A
    // differing octet means the constructed form, whose segments must be joined first.
    if (stringTag != tag.data()[0] && !joinSegments(tag, value, stringTag, octets)) {
        formatHexValue(out, tag, value);
        return;
    }
    switch (stringTag) {
    case TAG_BMP_STRING:
        escapeValue(out, String(octets).transcode(CharCoding::CES::UTF_16BE, CharCoding::CES::UTF_8N), flags);
        break;
    case TAG_UNIVERSAL_STRING:
        escapeValue(out, String(octets).transcode(CharCoding::CES::UTF_32BE, CharCoding::CES::UTF_8N), flags);
        break;
    default:
        // Other text types, Teletex included, are passed on as their octets without transcoding.
        escapeValue(out, octets, flags);
        break;
    }
}

void X501DnNotation::formatHexValue(String& out, const Bytes& tag, const Bytes& value)
{
    uint8_t length[Asn1Util::MAX_LENGTH_OCTETS];
    // The length octets are rebuilt from the value's size, so '#', tag, length and value together
    // form the hex of one complete element; tag 04 with value 01 02 gives #04020102.
    const uint32_t lengthOctets = Asn1Util::encodeLength(length, value.length());
    out.append('#');
    appendLowerHex(out, tag.data(), tag.length());
    appendLowerHex(out, length, lengthOctets);
    appendLowerHex(out, value.data(), value.length());
}

void X501DnNotation::escapeValue(String& out, const cbytes& value, uint32_t flags)
{
    // An empty value writes nothing after the '='.
    if (value.length == 0)
        return;
    const std::vector<Character> chars = characters(value);
    // The leading and trailing checks look at raw bytes, so they apply only to ASCII characters.
    const bool leading = isWhiteSpace(value.data[0]) || value.data[0] == '#';
    const bool trailing = isWhiteSpace(value.data[value.length - 1]);
    const bool plain = !leading && !trailing && std::none_of(chars.begin(), chars.end(), [&](const Character& c) {
        return isSpecial(c.code) || needsHexEscape(c.code, flags);
    });
    if (plain) {
        out.append(reinterpret_cast<const char*>(value.data), value.length);
        return;
    }
    const bool minimal = (flags & MINIMAL_ESCAPING) != 0;
    // A control character, white space or not, is written in hex wherever
    // it stands, so that the text stays on one line; a backslash alone
    // guards only printable characters.
    size_t first = 0;
    // A printable leading space or '#' gets a backslash and is skipped by the loop. A leading
    // control is left to the loop, which hex-escapes it.
    if (!minimal && leading && !isControl(chars[0].code)) {
        out.append('\\');
        out.append(reinterpret_cast<const char*>(chars[0].begin), chars[0].length);
        first = 1;
    }
    for (size_t i = first; i < chars.size(); ++i) {
        const Character& c = chars[i];
        const bool last = i + 1 == chars.size();
        if (!minimal && (isSpecial(c.code) || (last && c.code == ' '))) {
            out.append('\\');
            out.append(reinterpret_cast<const char*>(c.begin), c.length);
        } else if (needsHexEscape(c.code, flags)) {
            appendHexEscapes(out, c);
        } else {
            out.append(reinterpret_cast<const char*>(c.begin), c.length);
        }
    }
}

} // namespace orrin
