/*
 * Reads a file that an outside tool wrote as raw octets into a std::string. It then either views
 * those octets as an orrin::cbytes or spells them as spaced upper-case hex through hexOf, so that
 * tests can compare them byte for byte.
 */
#ifndef VEXAL_TESTS_PKI_ASN1_ORACLE_FILES_H
#define VEXAL_TESTS_PKI_ASN1_ORACLE_FILES_H

// Files that outside tools wrote, read whole and seen as octets.

#include "orrin_cbytes.h"

#include "asn1_test_support.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace asn1_test {

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened gives an empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline orrin::cbytes view(const std::string& raw)
{
    return orrin::cbytes(reinterpret_cast<const uint8_t*>(raw.data()), static_cast<uint32_t>(raw.size()));
}

inline std::string hexText(const std::string& raw)
{
    return hexOf(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
}

} // namespace asn1_test

#endif
