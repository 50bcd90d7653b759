#ifndef ORRIN_ASN1_TAGS_H
#define ORRIN_ASN1_TAGS_H

#include <cstdint>

namespace orrin {

// tag32 words (see Asn1Util) of the universal types the ASN.1 structures read
// and write. Tags of a structure's own context-specific fields stay beside
// that structure.
constexpr uint32_t TAG_BOOLEAN = 1;
constexpr uint32_t TAG_INTEGER = 2;
constexpr uint32_t TAG_BIT_STRING = 3;
constexpr uint32_t TAG_OCTET_STRING = 4;
constexpr uint32_t TAG_NULL = 5;
constexpr uint32_t TAG_OID = 6;
constexpr uint32_t TAG_UTF8_STRING = 12;
constexpr uint32_t TAG_NUMERIC_STRING = 18;
constexpr uint32_t TAG_PRINTABLE_STRING = 19;
constexpr uint32_t TAG_TELETEX_STRING = 20;
constexpr uint32_t TAG_IA5_STRING = 22;
constexpr uint32_t TAG_UTC_TIME = 23;
constexpr uint32_t TAG_GENERALIZED_TIME = 24;
constexpr uint32_t TAG_VISIBLE_STRING = 26;
constexpr uint32_t TAG_GENERAL_STRING = 27;
constexpr uint32_t TAG_UNIVERSAL_STRING = 28;
constexpr uint32_t TAG_BMP_STRING = 30;
// Constructed: SEQUENCE and SEQUENCE OF, SET and SET OF.
constexpr uint32_t TAG_SEQUENCE = 0x20000010;
constexpr uint32_t TAG_SET = 0x20000011;

} // namespace orrin

#endif
