#include "orrin_char_coding.h"

#include <cstddef>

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

template <std::size_t N>
const char* findName(const NameRow (&rows)[N], uint32_t value)
{
    for (const NameRow& row : rows) {
        if (row.value == value)
            return row.name;
    }
    return "Unknown";
}

} // namespace

const char* CharCoding::getCesName(CES ces) { return findName(CES_NAMES, static_cast<uint32_t>(ces)); }

const char* CharCoding::getCcsName(CCS ccs) { return findName(CCS_NAMES, static_cast<uint32_t>(ccs)); }

} // namespace orrin
