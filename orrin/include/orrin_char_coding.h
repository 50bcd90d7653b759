#ifndef ORRIN_CHAR_CODING_H
#define ORRIN_CHAR_CODING_H

#include <cstdint>

namespace orrin {

// A 32-bit character code of the coded character set in use: a Unicode code
// point for UCS2 and UCS4, the Shift_JIS or EUC-JP code as a number for the
// Japanese sets, the byte value for US_ASCII.
typedef uint32_t xchar_t;

// The numbers and names of encoding schemes (how characters become bytes)
// and coded character sets (which numbers characters have), and the
// byte-order marks of the Unicode schemes. Constants only.
class CharCoding {
public:
    // Scoped, since both enumerations have a US_ASCII, a SHIFT_JIS, an
    // MS932, an EUC_JP and a CLOCALE: CharCoding::CES::UTF_8,
    // CharCoding::CCS::UCS4.
    enum class CES : uint32_t {
        US_ASCII = 1,
        SHIFT_JIS = 2,
        MS932 = 3,
        ISO_2022_JP = 4,
        EUC_JP = 5,
        IMAP_UTF_7 = 6,
        UTF_7N = 7,
        // A reader accepts a byte-order mark; a writer's reset emits one.
        UTF_8 = 8,
        // UTF-8 without byte-order mark.
        UTF_8N = 9,
        UTF_16 = 10,
        UTF_16BE = 11,
        UTF_16LE = 12,
        UTF_32 = 13,
        UTF_32BE = 14,
        UTF_32LE = 15,
        // The coding of the standard locale when the process locale names
        // none of ours; getLocalCes() is the scheme actually in force.
        CLOCALE = EUC_JP,
    };

    enum class CCS : uint32_t {
        US_ASCII = 1,
        SHIFT_JIS = 2,
        MS932 = 3,
        JIS = 4,
        EUC_JP = 5,
        UCS2 = 6,
        UCS4 = 7,
        CLOCALE = EUC_JP,
    };

    static const uint8_t BOM_UTF8[3];
    static const uint8_t BOM_UTF16BE[2];
    static const uint8_t BOM_UTF16LE[2];
    static const uint8_t BOM_UTF32BE[4];
    static const uint8_t BOM_UTF32LE[4];

    // The name of the scheme or set ("EUC_JP" for 5, never the alias), or
    // "Unknown" for a value without a name.
    static const char* getCesName(CES ces);
    static const char* getCcsName(CCS ccs);

    // The scheme of the local code set (paths, terminal text): the codeset
    // of the process locale (nl_langinfo(CODESET)) or, while the process
    // keeps the default "C" locale, of the locale its environment names.
    // EUC-JP, Shift_JIS and MS932 codesets give their schemes; UTF-8, an
    // unset or plain-ASCII locale and any codeset without a scheme here
    // give UTF_8N. Taken once, on the first call.
    static CES getLocalCes();
    // The set whose codes the local scheme writes: EUC_JP, SHIFT_JIS or
    // MS932, and UCS4 for UTF_8N.
    static CCS getLocalCcs();
    // The scheme of a codeset name as nl_langinfo gives it ("UTF-8",
    // "EUC-JP", "eucJP", "SJIS", "CP932", ...), compared without case, '-'
    // and '_'; UTF_8N for null and for every other name.
    static CES findCesOfCodeset(const char* codeset);

    CharCoding() = delete;
};

} // namespace orrin

#endif
