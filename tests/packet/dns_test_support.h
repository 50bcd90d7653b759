/*
 * Builds raw test input for the DNS code and renders bytes back for comparison. fromHex turns hex
 * text into bytes, message puts a twelve-byte header in front of such a body, toHex gives
 * lowercase hex, and cs wraps C or std::string text as an orrin::cstring whose length is its
 * strlen or size.
 */
#ifndef VEXAL_TESTS_DNS_TEST_SUPPORT_H
#define VEXAL_TESTS_DNS_TEST_SUPPORT_H

#include "orrin_bytes.h"
#include "orrin_cstring.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dnstest {

// Bytes from hexadecimal text; spaces are ignored.
inline std::vector<uint8_t> fromHex(const std::string& hex)
{
    std::vector<uint8_t> out;
    // high holds the first nibble of a pair and is -1 when none is pending; a trailing lone digit
    // is dropped, so "abc" gives only the byte 0xab.
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

inline std::string toHex(const uint8_t* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        // The high nibble comes first, so the byte 0x3c gives "3c".
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

inline std::string toHex(const orrin::Bytes& b)
{
    return toHex(b.data(), b.length());
}

// A message: a header with id 0x1234, flags 0 and the given counts,
// followed by the body given in hex.
inline std::vector<uint8_t> message(uint16_t qd, uint16_t an, uint16_t ns, uint16_t ar, const std::string& body)
{
    // Id 0x1234 is followed by two zero flag bytes. Each count is then appended high byte first,
    // so qd = 1 adds 00 01.
    std::vector<uint8_t> out = {0x12, 0x34, 0, 0};
    for (uint16_t count : {qd, an, ns, ar}) {
        out.push_back(static_cast<uint8_t>(count >> 8));
        out.push_back(static_cast<uint8_t>(count));
    }
    const std::vector<uint8_t> rest = fromHex(body);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

inline orrin::cstring cs(const char* text)
{
    return orrin::cstring(text, static_cast<uint32_t>(std::strlen(text)));
}

inline orrin::cstring cs(const std::string& text)
{
    return orrin::cstring(text.data(), static_cast<uint32_t>(text.size()));
}

} // namespace dnstest

#endif
