#ifndef VEXAL_TESTS_PKI_ASN1_TEST_SUPPORT_H
#define VEXAL_TESTS_PKI_ASN1_TEST_SUPPORT_H

// Hex spelling of octets and the capture of a raised error, shared by the
// ASN.1 tests.

#include "orrin_bytes.h"
#include "orrin_exception.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace asn1_test {

// "30 03 02 01 05" (spaces optional) as octets.
inline std::vector<uint8_t> octets(const std::string& hex)
{
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex)
        if (c != ' ')
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline orrin::Bytes bytesOf(const std::string& hex)
{
    const std::vector<uint8_t> v = octets(hex);
    return orrin::Bytes(v.data(), static_cast<uint32_t>(v.size()));
}

// Upper-case hex with one space between octets.
inline std::string hexOf(const uint8_t* data, size_t length)
{
    std::string text;
    char two[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02X", data[i]);
        if (i != 0)
            text += ' ';
        text += two;
    }
    return text;
}

inline std::string hexOf(const orrin::Bytes& b)
{
    return hexOf(b.data(), b.length());
}

inline std::string toString(const orrin::Bytes& b)
{
    return std::string(reinterpret_cast<const char*>(b.data()), b.length());
}

inline orrin::Bytes fromString(const std::string& s)
{
    return orrin::Bytes(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
}

// The code and message a call raised; code 0 when it returned.
struct Failure {
    uint32_t code = 0;
    std::string message;
};

template <class F>
Failure failureOf(F&& call)
{
    Failure failure;
    try {
        call();
    } catch (const orrin::exception& e) {
        failure.code = static_cast<uint32_t>(e.getCode());
        failure.message = e.what();
    }
    return failure;
}

inline std::string describe(const Failure& f)
{
    std::ostringstream text;
    text << std::hex << f.code << " \"" << f.message << "\"";
    return text.str();
}

} // namespace asn1_test

#endif
