#ifndef ORRIN_DNS_TXT_RDATA_H
#define ORRIN_DNS_TXT_RDATA_H

#include "orrin_dns_rdata.h"
#include "orrin_list.h"
#include "orrin_string.h"

namespace orrin {

// The data of a TXT record (type 16): character-strings, each a length
// byte and at most 255 bytes, one after the other to the end of the data.
class DnsTxtRdata : public DnsRdata {
public:
    static constexpr uint32_t MAX_STRING_LENGTH = 255;

    DnsTxtRdata() = default;
    DnsTxtRdata(const DnsTxtRdata&) = default;
    DnsTxtRdata& operator=(const DnsTxtRdata&) = default;

    const List<String>& getStrings() const noexcept { return strings; }
    // Appends a copy; a string over 255 bytes is refused when the record is
    // built.
    void addString(const String& value) { strings.add(value); }

    // Reads strings to the end of the data; each must lie inside it.
    uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength) override;
    // Fails for a string over 255 bytes; an empty list writes nothing.
    uint32_t buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const override;
    // Each string counts its length byte and at most 255 bytes.
    uint32_t getEstimatedSize() const noexcept override;

private:
    List<String> strings;
};

} // namespace orrin

#endif
