/*
 * Holds the byte order marks, gives names to CES and CCS values, and works out the code set the
 * process runs in. getLocalCes reads the current locale's codeset, falls back to the environment's
 * locale when the process still has the C locale, then normalises the name and looks it up in a
 * short table; UTF_8N is the answer for anything unknown. The result is computed once and cached,
 * and getLocalCcs maps it to a character set.
 */
#include "orrin_char_coding.h"

#include <clocale>
#include <cstddef>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace orrin {

const uint8_t CharCoding::BOM_UTF8[3] = {0xEF, 0xBB, 0xBF};
const uint8_t CharCoding::BOM_UTF16BE[2] = {0xFE, 0xFF};
const uint8_t CharCoding::BOM_UTF16LE[2] = {0xFF, 0xFE};
const uint8_t CharCoding::BOM_UTF32BE[4] = {0x00, 0x00, 0xFE, 0xFF};
const uint8_t CharCoding::BOM_UTF32LE[4] = {0xFF, 0xFE, 0x00, 0x00};

namespace {

struct NameRow {
    uint32_t value;
    const char* name;
};

// Table order; the alias rows (CLOCALE) are left out so that a shared value
// is always named by its first row.
const NameRow CES_NAMES[] = {
    {1, "US_ASCII"}, {2, "SHIFT_JIS"}, {3, "MS932"},     {4, "ISO_2022_JP"}, {5, "EUC_JP"},
    {6, "IMAP_UTF_7"}, {7, "UTF_7N"},  {8, "UTF_8"},     {9, "UTF_8N"},      {10, "UTF_16"},
    {11, "UTF_16BE"}, {12, "UTF_16LE"}, {13, "UTF_32"},  {14, "UTF_32BE"},   {15, "UTF_32LE"},
};

const NameRow CCS_NAMES[] = {
    {1, "US_ASCII"}, {2, "SHIFT_JIS"}, {3, "MS932"}, {4, "JIS"}, {5, "EUC_JP"}, {6, "UCS2"}, {7, "UCS4"},
};

// Searches linearly in table order; the first matching row wins, and a value with no row is named
// "Unknown".
template <std::size_t N>
const char* findName(const NameRow (&rows)[N], uint32_t value)
{
    for (const NameRow& row : rows) {
        if (row.value == value)
            return row.name;
    }
    return "Unknown";
}

struct CodesetRow {
    const char* name;
    CharCoding::CES ces;
};

// Normalised names: upper case, without '-' and '_'.
const CodesetRow CODESETS[] = {
    {"UTF8", CharCoding::CES::UTF_8N},          {"EUCJP", CharCoding::CES::EUC_JP},
    {"EUCJPMS", CharCoding::CES::EUC_JP},       {"UJIS", CharCoding::CES::EUC_JP},
    {"SHIFTJIS", CharCoding::CES::SHIFT_JIS},   {"SJIS", CharCoding::CES::SHIFT_JIS},
    {"CP932", CharCoding::CES::MS932},          {"MS932", CharCoding::CES::MS932},
    {"WINDOWS31J", CharCoding::CES::MS932},
};

// The codeset of the default "C" locale, which says nothing about the
// system's text.
bool isDefaultCodeset(const char* codeset)
{
    return codeset == nullptr || *codeset == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
}

CharCoding::CES findLocalCes()
{
    const char* current = nl_langinfo(CODESET);
    if (!isDefaultCodeset(current))
        return CharCoding::findCesOfCodeset(current);
    // The process kept the "C" locale; the environment may still name the
    // system's code set (LC_ALL, LC_CTYPE, LANG).
    locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    // If no locale can be built from the environment, UTF_8N is assumed.
    if (environment == static_cast<locale_t>(0))
        return CharCoding::CES::UTF_8N;
    const CharCoding::CES ces = CharCoding::findCesOfCodeset(nl_langinfo_l(CODESET, environment));
    // freelocale comes only after the nl_langinfo_l result has been used, since that string may
    // belong to the locale.
    freelocale(environment);
    return ces;
}

} // namespace

CharCoding::CES CharCoding::findCesOfCodeset(const char* codeset)
{
    if (codeset == nullptr)
        return CES::UTF_8N;
    // A name with more than 31 kept characters returns UTF_8N, since normal needs one byte for the
    // terminator.
    char normal[32];
    std::size_t n = 0;
    for (const char* p = codeset; *p != 0; ++p) {
        if (*p == '-' || *p == '_')
            continue;
        if (n + 1 == sizeof(normal))
            return CES::UTF_8N;
        // Example: "eucJP-ms" becomes "EUCJPMS" and gives EUC_JP; "utf-8" becomes "UTF8" and gives
        // UTF_8N.
        normal[n++] = (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
    }
    normal[n] = 0;
    for (const CodesetRow& row : CODESETS) {
        if (std::strcmp(row.name, normal) == 0)
            return row.ces;
    }
    return CES::UTF_8N;
}

CharCoding::CES CharCoding::getLocalCes()
{
    // As a function-local static, findLocalCes runs only on the first call, and later locale
    // changes are not seen.
    static const CES local = findLocalCes();
    return local;
}

CharCoding::CCS CharCoding::getLocalCcs()
{
    switch (getLocalCes()) {
    case CES::EUC_JP:
        return CCS::EUC_JP;
    case CES::SHIFT_JIS:
        return CCS::SHIFT_JIS;
    case CES::MS932:
        return CCS::MS932;
    // Every other CES, the UTF schemes and US_ASCII included, maps to UCS4.
    default:
        return CCS::UCS4;
    }
}

const char* CharCoding::getCesName(CES ces) { return findName(CES_NAMES, static_cast<uint32_t>(ces)); }

const char* CharCoding::getCcsName(CCS ccs) { return findName(CCS_NAMES, static_cast<uint32_t>(ccs)); }

} // namespace orrin
