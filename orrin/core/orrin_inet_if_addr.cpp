#include "orrin_inet_if_addr.h"

#include "orrin_atoi_parser.h"
#include "orrin_inet_address.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

bool InetIfAddr::parseCidrExCalmly(const cstring& text, uint32_t flags)
{
    if (text.data == nullptr)
        return false;
    uint32_t addrEnd = text.length;
    bool hasPrefix = false;
    // The last '/' splits the address from the prefix.
    for (uint32_t i = text.length; i > 0; --i) {
        if (text.data[i - 1] == '/') {
            addrEnd = i - 1;
            hasPrefix = true;
            break;
        }
    }
    if (!hasPrefix && (flags & PREFIX_OPTIONAL) == 0)
        return false;

    int32_t newPort = -1;
    uint32_t hostEnd = addrEnd;
    if ((flags & WITH_PORT) != 0) {
        for (uint32_t i = addrEnd; i > 0; --i) {
            if (text.data[i - 1] != ':')
                continue;
            const char* end = nullptr;
            newPort = AtoiParser<char>::parseInt(cstring(text.data + i, addrEnd - i), &end, 10, 0);
            if (end == nullptr || newPort > 65535)
                return false;
            hostEnd = i - 1;
            break;
        }
    }

    Bytes newAddr =
        InetAddress::parseNumericNameCalmly(cbytes(reinterpret_cast<const uint8_t*>(text.data), hostEnd));
    if (newAddr.isEmpty())
        return false;
    const int32_t bits = static_cast<int32_t>(newAddr.length() * 8);
    // Without a prefix the mask covers every bit: 32 for IPv4, 128 for IPv6.
    int32_t prefix = bits;
    if (hasPrefix) {
        const char* end = nullptr;
        prefix = AtoiParser<char>::parseInt(cstring(text.data + addrEnd + 1, text.length - addrEnd - 1), &end, 10, 0);
        if (end == nullptr || prefix < 0 || prefix > bits)
            return false;
    }

    Bytes newMask;
    bytes out = newMask.getWritable(newAddr.length());
    std::memset(out.data, 0, out.length);
    // For prefix 20, whole is 2, giving FF FF, and byte 2 becomes 0xFF << 4 = F0, so the mask is
    // 255.255.240.0.
    const uint32_t whole = static_cast<uint32_t>(prefix) / 8;
    std::memset(out.data, 0xFF, whole);
    if (prefix % 8 != 0)
        out.data[whole] = static_cast<uint8_t>(0xFF << (8 - prefix % 8));
    newMask.fix(newAddr.length());

    port = newPort;
    addr = newAddr;
    mask = newMask;
    return true;
}

void InetIfAddr::parseCidrEx(const cstring& text, uint32_t flags)
{
    if (!parseCidrExCalmly(text, flags)) {
        const cstring whole(text.data != nullptr ? text.data : "", text.data != nullptr ? text.length : 0);
        ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "Invalid CIDR: %a.", &whole);
    }
}

Bytes InetIfAddr::getBroadcastAddr() const
{
    // An unparsed or inconsistent value gives an empty result.
    if (addr.length() != mask.length())
        return Bytes();
    Bytes result(addr);
    uint8_t* out = result.wdata();
    for (uint32_t i = 0; i < mask.length(); ++i)
        out[i] = static_cast<uint8_t>(out[i] | ~mask.data()[i]);
    return result;
}

bool InetIfAddr::contains(const cbytes& candidate) const
{
    // Length mismatches never match, so an IPv4 candidate never lies in an IPv6 range.
    if (addr.length() != mask.length() || candidate.length != addr.length())
        return false;
    for (uint32_t i = 0; i < candidate.length; ++i) {
        // Only the bits under the mask are compared.
        if (((candidate.data[i] ^ addr.data()[i]) & mask.data()[i]) != 0)
            return false;
    }
    return true;
}

} // namespace orrin
