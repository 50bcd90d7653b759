#ifndef ORRIN_ALG_ID_H
#define ORRIN_ALG_ID_H

#include "orrin_asn1_parser.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"

#include <cstdint>

namespace orrin {

// An X.509 AlgorithmIdentifier: SEQUENCE { algorithm OBJECT IDENTIFIER,
// parameters ANY OPTIONAL }, bound to the process-wide table ALG_MAP that
// gives every known OID a small algorithm number. The parameters stay raw
// DER; only the code that needs them decodes them. A plain value: copies
// share the table row, or carry their own copy of an OID not in the table.
class AlgId {
public:
    // Algorithm numbers; tables elsewhere are keyed by them, so the values
    // never change. 48 is unused.
    enum ALG {
    MD2 = 0,
    MD4 = 1,
    MD5 = 2,
    SHA1 = 3,
    SHA2_224 = 4,
    SHA2_256 = 5,
    SHA2_384 = 6,
    SHA2_512 = 7,
    HMAC_WITH_SHA1 = 8,
    HMAC_WITH_SHA1_2 = 9,
    DES_ECB = 10,
    DES_CBC = 11,
    DES_OFB = 12,
    DES_CFB = 13,
    DES_EDE3_CBC = 14,
    RC2_CBC = 15,
    RC4 = 16,
    RC5_CBC = 17,
    RC5_CBC_PAD = 18,
    AES_ECB_128 = 19,
    AES_CBC_128 = 20,
    AES_OFB_128 = 21,
    AES_CFB_128 = 22,
    AES_ECB_192 = 23,
    AES_CBC_192 = 24,
    AES_OFB_192 = 25,
    AES_CFB_192 = 26,
    AES_ECB_256 = 27,
    AES_CBC_256 = 28,
    AES_OFB_256 = 29,
    AES_CFB_256 = 30,
    PBE_WITH_MD2_AND_DES_CBC = 31,
    PBE_WITH_MD2_AND_RC2_CBC = 32,
    PBE_WITH_MD5_AND_DES_CBC = 33,
    PBE_WITH_MD5_AND_RC2_CBC = 34,
    PBE_WITH_SHA1_AND_DES_CBC = 35,
    PBE_WITH_SHA1_AND_RC2_CBC = 36,
    PBES2 = 37,
    PBKDF2 = 38,
    PWRI_KEK = 39,
    PBE_WITH_SHA1_AND_128BIT_RC4 = 40,
    PBE_WITH_SHA1_AND_40BIT_RC4 = 41,
    PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC = 42,
    PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC = 43,
    PBE_WITH_SHA1_AND_128BIT_RC2_CBC = 44,
    PBE_WITH_SHA1_AND_40BIT_RC2_CBC = 45,
    RSA = 46,
    DSA = 47,
    DH_PUBLIC_NUMBER = 49,
    DH_KEY_AGREEMENT = 50,
    MD2_WITH_RSA = 51,
    MD5_WITH_RSA = 52,
    SHA1_WITH_RSA = 53,
    SHA2_224_WITH_RSA = 54,
    SHA2_256_WITH_RSA = 55,
    SHA2_384_WITH_RSA = 56,
    SHA2_512_WITH_RSA = 57,
    OIW_SHA1_WITH_RSA = 58,
    DSA_WITH_SHA1 = 59,
    DH_POP = 60,
    PASSWORD_BASED_MAC = 61,
    JAVA_KEY_PROTECTION = 62,
        // The 36-octet MD5 digest followed by the SHA-1 digest; no OID.
        MD5_SHA1 = 63,
        // An OID not in the table, no algorithm, or "not found".
        UNKNOWN = 64,
    };

    // One row of ALG_MAP: the OID content octets, their dotted text, the
    // algorithm's name and number.
    struct MapEntry {
        const uint8_t* oid;
        uint32_t oidLength;
        const char* dotted;
        const char* name;
        ALG alg;
    };

    static constexpr uint32_t ALG_MAP_SIZE = 62;
    // Every known algorithm, in ALG order; constant and shared by all threads.
    static const MapEntry ALG_MAP[ALG_MAP_SIZE];

    // No OID, algorithm UNKNOWN, no parameters.
    AlgId() = default;
    // The algorithm with NULL (05 00) parameters.
    explicit AlgId(ALG alg);
    // The algorithm with the given parameter DER (marked present even when
    // empty).
    AlgId(ALG alg, const Bytes& parameters);
    AlgId(const AlgId& other);
    AlgId& operator=(const AlgId& other);
    ~AlgId() = default;

    ALG getAlg() const noexcept { return alg; }
    // Sets the number and points the OID at its row (no OID when the number
    // has none); parameters unchanged.
    void setAlg(ALG value);
    // A known OID gives its row's number; an unknown one is copied and the
    // number becomes UNKNOWN.
    void setOid(const cbytes& oid);
    // The OID content octets; ErrorCode::NOT_FOUND "Algorithm is not
    // found." when there is none.
    const cbytes& getAlgOid() const;
    // The parameters' complete TLV, empty when absent.
    const Bytes& getParams() const noexcept { return params; }
    // Stores the parameter DER and marks the parameters present.
    void setParams(const Bytes& parameters);
    bool hasParams() const noexcept { return (flags & FLAG_PARAMS) != 0; }
    // The number, for callers that accept no parameters other than absent
    // or NULL; other parameters raise ErrorCode::INVALID_ARGUMENT "Unknown
    // algorithm identifier: AlgId::ALG = %d.".
    ALG toAlgId() const;
    // Equal OID octets, and parameters that are both absent-or-NULL or
    // equal octet for octet. The number and the flags are not compared.
    bool equals(const AlgId& other) const;

    const char* getAlgName() const noexcept { return getAlgName(alg); }
    // The row's name; "unknown" for a number without a row.
    static const char* getAlgName(ALG value) noexcept;
    // The first row whose OID equals the octets, or null.
    static const MapEntry* findByOid(const cbytes& oid) noexcept;
    // The first row of the number, or null.
    static const MapEntry* findByAlg(ALG value) noexcept;
    // The first row with that name, or null.
    static const MapEntry* findByName(const char* name) noexcept;
    // The OID octets of the number; empty when it has no row.
    static cbytes findOid(ALG value) noexcept;

    // DER; ErrorCode::NOT_FOUND "Algorithm is not found." without an OID.
    Bytes toDer() const;
    // Decodes at the parser's position; an unknown OID is kept, not
    // refused. Any ASN.1 error inside becomes ErrorCode::MALFORMED_DATA
    // "Invalid AlgorithmIdentifier"; other exceptions pass unchanged.
    void fromBer(Asn1Parser& parser);
    // Decodes one whole block; octets after it raise ErrorCode::ASN1_MALFORMED
    // "Incomplete ASN.1".
    void fromBer(const cbytes& der);

private:
    static constexpr uint32_t FLAG_PARAMS = 1;

    // Points oid at the row's octets, or at the own copy when alg is UNKNOWN.
    void repointOid();

    uint32_t flags = 0;
    Bytes ownOid;
    cbytes oid;
    ALG alg = UNKNOWN;
    Bytes params;
};

} // namespace orrin

#endif
