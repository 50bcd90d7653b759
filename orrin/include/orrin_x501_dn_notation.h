#ifndef ORRIN_X501_DN_NOTATION_H
#define ORRIN_X501_DN_NOTATION_H

#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_string.h"
#include "orrin_x501_ava.h"
#include "orrin_x501_dn.h"
#include "orrin_x501_rdn.h"

#include <cstdint>

namespace orrin {

// The settings of the one-line text form of a distinguished name, in the
// manner of RFC 4514: the RDNs from the last to the first, each attribute as
// its type name, "=" and its value, values escaped. There is no parser of
// this text. A new notation has the standard settings that X501Dn::toString
// uses: flags ESCAPE_NON_ASCII, one line, separator ",".
class X501DnNotation {
public:
    // Every byte of a character above 0x7F is written as a hex escape.
    static constexpr uint32_t ESCAPE_NON_ASCII = 1;
    // Only control characters (and, with ESCAPE_NON_ASCII, characters above
    // 0x7F) are escaped: no backslash before special characters nor before
    // leading and trailing white space.
    static constexpr uint32_t MINIMAL_ESCAPING = 2;

    // One row of AT_INFOS.
    struct AtInfo {
        // Allowed string tag numbers; unused entries 0.
        uint32_t tags[4];
        // The type's OID content octets.
        cbytes oid;
        // The name written for the type.
        const char* name;
        // Further names of the type, the last its dotted OID, then a null
        // pointer.
        const char* names[17];
    };

    // The attribute types with names: 19 rows, then an all-zero row.
    static const AtInfo AT_INFOS[20];

    // The standard settings.
    X501DnNotation();

    // Appends the text of the name: nothing for an empty name; otherwise the
    // RDNs from the last to the first, the separator between two (and, when
    // multiLine is set, "\n" and indent spaces after it).
    void format(String& out, const X501Dn& name) const;

    // An RDN: nothing without AVAs; several AVAs sorted by their text
    // (String order, duplicates kept) and joined by "+" or, on several
    // lines, by "\n", indent spaces and " + ".
    static void formatRdn(String& out, const X501Rdn& rdn, const X501DnNotation& notation);
    // The type's name (its dotted OID when AT_INFOS lacks it), "=" and the
    // value.
    static void formatAva(String& out, const X501Ava& ava, uint32_t flags);
    // A value of a universal string type (UTF8String, NumericString,
    // PrintableString, TeletexString, IA5String, VisibleString,
    // GeneralString, UniversalString, BMPString) as escaped text, BMPString
    // and UniversalString turned into UTF-8, a constructed one as the
    // string its segments join into; any other value, and a constructed one
    // whose segments do not parse, in hex.
    static void formatValue(String& out, const Bytes& tag, const Bytes& value, uint32_t flags);
    // "#" and the lower-case hex of the complete DER element.
    static void formatHexValue(String& out, const Bytes& tag, const Bytes& value);
    // The value bytes, escaped: special characters (, = + " \ < > ;), a
    // leading space or "#" and a trailing space get a backslash unless
    // MINIMAL_ESCAPING is set; the bytes of control characters (the white
    // space other than the space among them, at the ends too) and, with
    // ESCAPE_NON_ASCII, of characters above 0x7F become a backslash and two
    // upper-case hex digits each.
    static void escapeValue(String& out, const cbytes& value, uint32_t flags);

    // The written name of the AT_INFOS row with exactly these OID octets,
    // or null.
    static const char* findName(const cbytes& oid) noexcept;

    uint32_t flags;
    bool multiLine;
    // Spaces after each line break (multiLine only).
    uint32_t indent;
    // Written between two RDNs.
    String separator;

private:
    // A line break and the indent.
    void appendBreak(String& out) const;
};

} // namespace orrin

#endif
