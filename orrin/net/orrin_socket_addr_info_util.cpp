/*
 * Turns raw IPv4 or IPv6 address bytes, and the A and AAAA answers of a DNS response, into
 * SocketAddrInfo entries ready for socket calls. makeAddrInfo picks the address family from the
 * byte length, four or sixteen, and rejects a family that disagrees; a family of 0 accepts either.
 * appendDnsAnswers takes each answer's address, filters it by type and family, and fills entries
 * directly into the output array.
 */
#include "orrin_socket_addr_info_util.h"

#include "orrin_system.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace orrin {

namespace {

// The address bytes an A or AAAA answer carries: the typed data when the
// record holds it, else its raw data.
cbytes answerAddress(const DnsResourceRecord& record)
{
    // Typed data is used only when the stored kind and the record type agree; otherwise the raw
    // bytes are used.
    if (record.getResourceKind() == DnsResourceRecord::TYPE_A && record.getType() == DnsResourceRecord::TYPE_A) {
        const Bytes& addr = record.getResourceA().getAddr();
        return cbytes(addr.data(), addr.length());
    }
    if (record.getResourceKind() == DnsResourceRecord::TYPE_AAAA &&
        record.getType() == DnsResourceRecord::TYPE_AAAA) {
        const Bytes& addr = record.getResourceAaaa().getAddr();
        return cbytes(addr.data(), addr.length());
    }
    const Bytes& raw = record.getResourceRaw().getData();
    return cbytes(raw.data(), raw.length());
}

} // namespace

bool SocketAddrInfoUtil::makeAddrInfo(SocketAddrInfo* out, int family, int socktype, int protocol, uint16_t port,
                                      const cbytes& addr)
{
    if (out == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // The output is zeroed even when the result is false.
    std::memset(out, 0, sizeof(*out));
    out->socktype = socktype;
    out->protocol = protocol;
    if (addr.length == 4 && addr.data != nullptr) {
        if (family != 0 && family != AF_INET)
            return false;
        sockaddr_in sin;
        std::memset(&sin, 0, sizeof(sin));
        sin.sin_family = AF_INET;
        // The port is stored in network byte order, so 80 becomes the bytes 0x00 0x50.
        sin.sin_port = htons(port);
        std::memcpy(&sin.sin_addr, addr.data, 4);
        std::memcpy(out->address, &sin, sizeof(sin));
        out->family = AF_INET;
        out->length = sizeof(sin);
        return true;
    }
    if (addr.length == 16 && addr.data != nullptr) {
        if (family != 0 && family != AF_INET6)
            return false;
        sockaddr_in6 sin6;
        std::memset(&sin6, 0, sizeof(sin6));
        sin6.sin6_family = AF_INET6;
        sin6.sin6_port = htons(port);
        std::memcpy(&sin6.sin6_addr, addr.data, 16);
        std::memcpy(out->address, &sin6, sizeof(sin6));
        out->family = AF_INET6;
        out->length = sizeof(sin6);
        return true;
    }
    // Null data, or any length other than 4 or 16, yields false.
    return false;
}

uint32_t SocketAddrInfoUtil::appendDnsAnswers(SocketAddrInfoArray* out, int family, int socktype, int protocol,
                                              uint16_t port, const DnsResourceRecordL& answers)
{
    if (out == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (answers.empty())
        return 0;
    // Room for every answer is reserved up front, an upper bound since some answers are skipped,
    // so slot need not grow for each record.
    out->reserveMore(static_cast<uint32_t>(answers.size()));
    uint32_t appended = 0;
    for (const DnsResourceRecord& record : answers) {
        cbytes addr = answerAddress(record);
        if (record.getType() == DnsResourceRecord::TYPE_A) {
            if ((family != 0 && family != AF_INET) || addr.length < 4)
                continue;
            // Longer data is cut to the address size, so a six-byte raw A answer yields its first
            // four bytes.
            addr.length = 4;
        } else if (record.getType() == DnsResourceRecord::TYPE_AAAA) {
            if ((family != 0 && family != AF_INET6) || addr.length < 16)
                continue;
            addr.length = 16;
        } else {
            continue;
        }
        // Only an accepted entry is committed; a rejected one stays in the uncounted slot and the
        // next answer overwrites it.
        if (makeAddrInfo(out->slot(), family, socktype, protocol, port, addr)) {
            out->commit();
            ++appended;
        }
    }
    // Counts only the entries added: with family AF_INET, one A answer and one AAAA answer give 1.
    return appended;
}

} // namespace orrin
