#ifndef ORRIN_X501_GENERAL_NAME_H
#define ORRIN_X501_GENERAL_NAME_H

#include "orrin_asn1_archiver.h"
#include "orrin_bytes.h"
#include "orrin_copy_on_writer.h"
#include "orrin_string.h"
#include "orrin_x501_dn.h"
#include "orrin_x501_edi_party_name.h"
#include "orrin_x501_other_name.h"

#include <cstdint>
#include <variant>

namespace orrin {

// The GeneralName CHOICE of certificates (RFC 5280 4.2.1.6). Each
// alternative is read and written with its context tag: otherName [0] and
// ediPartyName [5] IMPLICIT (their SEQUENCE re-tagged), directoryName [4]
// EXPLICIT (a Name inside), x400Address [3] kept whole as read, and the
// strings and octets of [1], [2], [6], [7] and [8] as primitive contents.
// Copies share one record until one of them is changed. A new general name
// holds no alternative.
class X501GeneralName : public Asn1Archiver {
public:
    // The alternatives, numbered by their context tag.
    enum TYPE : uint32_t {
        OTHER_NAME = 0,
        RFC822_NAME = 1,
        DNS_NAME = 2,
        X400_ADDRESS = 3,
        DIRECTORY_NAME = 4,
        EDI_PARTY_NAME = 5,
        URI = 6,
        IP_ADDRESS = 7,
        REGISTERED_ID = 8,
    };

    using Asn1Archiver::fromBer;

    // No alternative.
    X501GeneralName();
    X501GeneralName(const X501GeneralName& other);
    X501GeneralName& operator=(const X501GeneralName& other);
    // Decodes the general name at the parser's position (see fromBer).
    explicit X501GeneralName(Asn1Parser& parser);
    ~X501GeneralName() override;

    // The alternative held; none raises ErrorCode::NOT_FOUND "Name type is
    // not set.".
    TYPE getType() const;

    // The value of one alternative; another alternative (or none) raises
    // ErrorCode::NOT_FOUND "No otherName found.", "No rfc822Name found.",
    // "No dnsName found.", "No directoryName found.", "No ediPartyName
    // found.", "No url found.", "No ipAddress found." or "No registeredId
    // found.".
    const X501OtherName& getOtherName() const;
    const String& getRfc822Name() const;
    const String& getDnsName() const;
    const X501Dn& getDirectoryName() const;
    const X501EdiPartyName& getEdiPartyName() const;
    const String& getUrl() const;
    // The address octets, unchecked in length.
    const Bytes& getIpAddress() const;
    // The OID content octets.
    const Bytes& getRegisteredId() const;

    // Make the name hold a copy of the value as that alternative; a copy of
    // this name keeps its own value. An x400Address comes only from decoding.
    void setOtherName(const X501OtherName& value);
    void setRfc822Name(const String& value);
    void setDnsName(const String& value);
    void setDirectoryName(const X501Dn& value);
    void setEdiPartyName(const X501EdiPartyName& value);
    void setUrl(const String& value);
    void setIpAddress(const Bytes& value);
    void setRegisteredId(const Bytes& value);

    // Any format error, an unknown tag included, raises
    // ErrorCode::MALFORMED_DATA "Invalid X.501 GeneralName.".
    void fromBer(Asn1Parser& parser) override;
    // No alternative raises ErrorCode::NOT_FOUND "Name type is not set.".
    Bytes toDer() const override;

private:
    // Stands for "no alternative" in the type field.
    static constexpr uint32_t NOT_SET = 0xFFFFFFFF;

    struct Fields {
        uint32_t type = NOT_SET;
        std::variant<std::monostate, X501OtherName, String, Bytes, X501Dn, X501EdiPartyName> value;
    };

    // The value of the alternative `type` as V; another alternative raises
    // ErrorCode::NOT_FOUND with `missing`.
    template <class V>
    const V& get(TYPE type, const char* missing) const;
    template <class V>
    void set(TYPE type, const V& value);
    // The value read at the parser's position for the tag32 peeked there.
    void read(uint32_t tag32, Asn1Parser& parser);
    // A primitive context element of the alternative's number around the
    // octets.
    static Bytes primitive(TYPE type, const cbytes& contents);

    copy_on_writer<Fields> fields;
};

} // namespace orrin

#endif
