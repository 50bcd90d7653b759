/*
 * Holds a signed certificate: the tbs fields, their exact DER, the signature algorithm and the
 * signature bits. fromBer keeps the tbs element's bytes as read and decodes the fields from that
 * copy. toDer writes those kept bytes instead of re-encoding the fields, so a parsed certificate
 * is written back with the bytes that were signed. sign encodes the given fields, takes the
 * algorithm from their signature field, and signs that encoding.
 */
#include "orrin_x509_signed_cert_fields.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_error_codes.h"
#include "orrin_system.h"
#include "orrin_xsystem.h"

namespace orrin {

namespace {

constexpr uint64_t BITS_PER_OCTET = 8;

} // namespace

X509SignedCertFields::X509SignedCertFields() = default;

X509SignedCertFields::X509SignedCertFields(const X509SignedCertFields& other) = default;

X509SignedCertFields& X509SignedCertFields::operator=(const X509SignedCertFields& other) = default;

X509SignedCertFields::~X509SignedCertFields() = default;

void X509SignedCertFields::sign(const X509CertFields& tbs, const CipherKey& key)
{
    certFields = tbs;
    tbsDer = tbs.toDer();
    signatureAlgorithm = tbs.getSignature();
    const smart_ptr<CryptoServiceSelector> selector = Xsystem::getCryptoServiceSelector();
    if (selector.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    const AccumulatorPtr signer = selector->getSigner(key, signatureAlgorithm);
    if (signer.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    const Bytes signature = signer->computeToBytes(tbsDer);
    // setAsn1Bytes takes a length in bits. For example, a 256-byte signature is 2048 bits, a whole
    // number of octets.
    signatureValue.setAsn1Bytes(signature.data(), signature.length() * BITS_PER_OCTET);
}

void X509SignedCertFields::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid certificate.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        // The tbs element is taken whole, tag included, before it is decoded, so its exact bytes
        // survive for toDer and signature checks.
        tbsDer = parser.readTlv();
        certFields.fromBer(static_cast<cbytes>(tbsDer));
        signatureAlgorithm.fromBer(parser);
        signatureValue = parser.readBitString(TAG_BIT_STRING);
        parser.leave(level);
    });
}

Bytes X509SignedCertFields::toDer() const
{
    DerEncoder encoder;
    encoder.append(tbsDer);
    encoder.append(signatureAlgorithm.toDer());
    encoder.addBitString(signatureValue, TAG_BIT_STRING);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
