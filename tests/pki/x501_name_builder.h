#ifndef VEXAL_TESTS_PKI_X501_NAME_BUILDER_H
#define VEXAL_TESTS_PKI_X501_NAME_BUILDER_H

// Hex spellings of names written by hand: a TLV with its length worked
// out, an AVA, an RDN and a whole Name, in the order given (no sorting), and
// the decoded objects of such spellings.

#include "orrin_asn1_parser.h"
#include "orrin_x501_dn.h"

#include "asn1_test_support.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace x501_test {

// Upper-case hex with single spaces, however the input was spaced.
inline std::string spaced(const std::string& hex)
{
    return asn1_test::hexOf(asn1_test::bytesOf(hex));
}

// tag, definite DER length, contents (any length).
inline std::string tlv(const std::string& tagHex, const std::string& contentsHex)
{
    const size_t n = asn1_test::octets(contentsHex).size();
    char length[48];
    if (n < 0x80)
        std::snprintf(length, sizeof length, "%02zX", n);
    else if (n < 0x100)
        std::snprintf(length, sizeof length, "81 %02zX", n);
    else
        std::snprintf(length, sizeof length, "82 %02zX %02zX", n >> 8, n & 0xFF);
    return spaced(tagHex + " " + length + " " + contentsHex);
}

// The hex of the characters of text.
inline std::string text(const std::string& characters)
{
    return asn1_test::hexOf(asn1_test::fromString(characters));
}

// SEQUENCE { OID type, value TLV }.
inline std::string ava(const std::string& typeHex, const std::string& valueTagHex, const std::string& valueHex)
{
    return tlv("30", tlv("06", typeHex) + " " + tlv(valueTagHex, valueHex));
}

inline std::string joined(std::initializer_list<std::string> parts)
{
    std::string all;
    for (const std::string& part : parts)
        all += part + " ";
    return all;
}

inline std::string rdn(std::initializer_list<std::string> avas)
{
    return tlv("31", joined(avas));
}

inline std::string name(std::initializer_list<std::string> rdns)
{
    return tlv("30", joined(rdns));
}

// The commonly used types.
const char* const CN = "55 04 03";
const char* const O = "55 04 0A";
const char* const C = "55 04 06";

// commonName as a UTF8String.
inline std::string cn(const std::string& value)
{
    return ava(CN, "0C", text(value));
}

template <class T>
T decoded(const std::string& hex)
{
    T object;
    object.fromBer(asn1_test::bytesOf(hex));
    return object;
}

inline orrin::X501Ava avaOf(const std::string& hex)
{
    const orrin::Bytes der = asn1_test::bytesOf(hex);
    orrin::Asn1Parser parser(der);
    orrin::X501Ava ava(parser);
    parser.terminate();
    return ava;
}

} // namespace x501_test

#endif
