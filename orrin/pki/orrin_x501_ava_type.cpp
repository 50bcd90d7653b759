/*
 * Defines the attribute-type OIDs used in distinguished names as cbytes views over file-local byte
 * arrays. X501DnNotation compares these views, by length and content, with the type octets stored
 * in an AVA by readObjectIdentifier. A short name is therefore found only when an array equals
 * those octets exactly.
 */
#include "orrin_x501_ava_type.h"

#include <cstddef>

namespace orrin {

namespace {

// These arrays have static storage, so the views made from them stay valid for the whole run.
const uint8_t OID_COMMON_NAME[] = {0x55, 0x04, 0x03};
const uint8_t OID_LOCALITY_NAME[] = {0x55, 0x04, 0x07};
const uint8_t OID_STATE_OR_PROVINCE_NAME[] = {0x55, 0x04, 0x08};
const uint8_t OID_ORGANIZATION_NAME[] = {0x55, 0x04, 0x0A};
const uint8_t OID_ORGANIZATIONAL_UNIT_NAME[] = {0x55, 0x04, 0x0B};
const uint8_t OID_COUNTRY_NAME[] = {0x55, 0x04, 0x06};
const uint8_t OID_STREET_ADDRESS[] = {0x55, 0x04, 0x09};
const uint8_t OID_DOMAIN_COMPONENT[] = {0x09, 0x92, 0x26, 0x89, 0x93, 0xF2, 0x2C, 0x64, 0x01, 0x19};
const uint8_t OID_SERIAL_NUMBER[] = {0x55, 0x04, 0x05};
const uint8_t OID_TITLE[] = {0x55, 0x04, 0x0C};
const uint8_t OID_POSTAL_CODE[] = {0x55, 0x04, 0x11};
const uint8_t OID_EMAIL_ADDRESS[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x01};
const uint8_t OID_DN_QUALIFIER[] = {0x55, 0x04, 0x2E};
const uint8_t OID_SURNAME[] = {0x55, 0x04, 0x04};
const uint8_t OID_GIVEN_NAME[] = {0x55, 0x04, 0x2A};
const uint8_t OID_INITIALS[] = {0x55, 0x04, 0x2B};
const uint8_t OID_GENERATION_QUALIFIER[] = {0x55, 0x04, 0x2C};
const uint8_t OID_NAME[] = {0x55, 0x04, 0x29};
const uint8_t OID_USER_ID[] = {0x09, 0x92, 0x26, 0x89, 0x93, 0xF2, 0x2C, 0x64, 0x01, 0x01};

// N is deduced from the array itself, so each view's length is the array's exact size with no
// terminator; a three-octet array gives length 3.
template <std::size_t N>
constexpr cbytes view(const uint8_t (&octets)[N])
{
    return cbytes(octets, static_cast<uint32_t>(N));
}

} // namespace

// Each public constant is a view that points at the array above, not a copy of it.
const cbytes X501AvaType::COMMON_NAME = view(OID_COMMON_NAME);
const cbytes X501AvaType::LOCALITY_NAME = view(OID_LOCALITY_NAME);
const cbytes X501AvaType::STATE_OR_PROVINCE_NAME = view(OID_STATE_OR_PROVINCE_NAME);
const cbytes X501AvaType::ORGANIZATION_NAME = view(OID_ORGANIZATION_NAME);
const cbytes X501AvaType::ORGANIZATIONAL_UNIT_NAME = view(OID_ORGANIZATIONAL_UNIT_NAME);
const cbytes X501AvaType::COUNTRY_NAME = view(OID_COUNTRY_NAME);
const cbytes X501AvaType::STREET_ADDRESS = view(OID_STREET_ADDRESS);
const cbytes X501AvaType::DOMAIN_COMPONENT = view(OID_DOMAIN_COMPONENT);
const cbytes X501AvaType::SERIAL_NUMBER = view(OID_SERIAL_NUMBER);
const cbytes X501AvaType::TITLE = view(OID_TITLE);
const cbytes X501AvaType::POSTAL_CODE = view(OID_POSTAL_CODE);
const cbytes X501AvaType::EMAIL_ADDRESS = view(OID_EMAIL_ADDRESS);
const cbytes X501AvaType::DN_QUALIFIER = view(OID_DN_QUALIFIER);
const cbytes X501AvaType::SURNAME = view(OID_SURNAME);
const cbytes X501AvaType::GIVEN_NAME = view(OID_GIVEN_NAME);
const cbytes X501AvaType::INITIALS = view(OID_INITIALS);
const cbytes X501AvaType::GENERATION_QUALIFIER = view(OID_GENERATION_QUALIFIER);
const cbytes X501AvaType::NAME = view(OID_NAME);
const cbytes X501AvaType::USER_ID = view(OID_USER_ID);

} // namespace orrin
