/*
 * Checks ten algorithm parameter classes, each built from DER through an AlgIdParamsNull pointer.
 * They must accept either no octets or a NULL, and must always re-encode as 05 00. The KINDS table
 * pairs the name each class reports with a factory made by maker, so every test runs over all ten
 * classes in the same order. Any other input must fail with MALFORMED_DATA and a message carrying
 * the class's name. Octets after a valid NULL must instead give the general incomplete-input
 * error.
 */
#include "orrin_alg_id_params_md2_with_rsa.h"
#include "orrin_alg_id_params_md5_with_rsa.h"
#include "orrin_alg_id_params_null.h"
#include "orrin_alg_id_params_rc4.h"
#include "orrin_alg_id_params_rsa.h"
#include "orrin_alg_id_params_sha1_with_rsa.h"
#include "orrin_alg_id_params_sha224_with_rsa.h"
#include "orrin_alg_id_params_sha256_with_rsa.h"
#include "orrin_alg_id_params_sha384_with_rsa.h"
#include "orrin_alg_id_params_sha512_with_rsa.h"
#include "orrin_error_codes.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::failureOf;
using asn1_test::hexOf;

using Make = std::function<std::unique_ptr<orrin::AlgIdParamsNull>(const orrin::cbytes&)>;

template <class T>
Make maker()
{
    // Each instantiation returns a factory that constructs T straight from DER. Construction does
    // the decoding, so a bad input throws from inside make.
    return [](const orrin::cbytes& der) { return std::unique_ptr<orrin::AlgIdParamsNull>(new T(der)); };
}

struct Kind {
    const char* name;
    Make make;
};

const Kind KINDS[] = {
    {"NULL", maker<orrin::AlgIdParamsNull>()},
    {"RSA", maker<orrin::AlgIdParamsRsa>()},
    {"RC4", maker<orrin::AlgIdParamsRc4>()},
    {"MD2-with-RSA", maker<orrin::AlgIdParamsMd2WithRsa>()},
    {"MD5-with-RSA", maker<orrin::AlgIdParamsMd5WithRsa>()},
    {"SHA1-with-RSA", maker<orrin::AlgIdParamsSha1WithRsa>()},
    {"SHA2-224-with-RSA", maker<orrin::AlgIdParamsSha224WithRsa>()},
    {"SHA2-256-with-RSA", maker<orrin::AlgIdParamsSha256WithRsa>()},
    {"SHA2-384-with-RSA", maker<orrin::AlgIdParamsSha384WithRsa>()},
    {"SHA2-512-with-RSA", maker<orrin::AlgIdParamsSha512WithRsa>()},
};

TEST(AlgIdParamsNull, AbsentOrNullIsAcceptedAndEncodesAsNull)
{
    for (const Kind& kind : KINDS) {
        // The empty text gives zero octets, which is the absent case. Both forms must encode to
        // NULL, so absence is not kept on re-encoding.
        for (const char* hex : {"", "05 00"}) {
            const orrin::Bytes der = bytesOf(hex);
            std::unique_ptr<orrin::AlgIdParamsNull> params = kind.make(orrin::cbytes(der));
            EXPECT_STREQ(params->getName(), kind.name);
            EXPECT_EQ(hexOf(params->toDer()), "05 00") << kind.name << " from '" << hex << "'";
        }
    }
}

TEST(AlgIdParamsNull, AnythingElseIsRefusedWithTheAlgorithmsName)
{
    // The cases are a NULL with a content octet, an INTEGER, an OCTET STRING, a lone tag with no
    // length, and a NULL tag with the constructed bit set.
    const char* const cases[] = {"05 01 00", "02 01 00", "04 00", "05", "25 00"};
    for (const Kind& kind : KINDS) {
        for (const char* hex : cases) {
            const orrin::Bytes der = bytesOf(hex);
            // make runs inside failureOf so that the constructor's throw is captured; the object
            // itself is discarded.
            const auto failure = failureOf([&] { kind.make(orrin::cbytes(der)); });
            EXPECT_EQ(failure.code, orrin::ErrorCode::MALFORMED_DATA) << kind.name << " " << hex;
            EXPECT_EQ(failure.message, std::string("Invalid ") + kind.name + " AlgorithmIdParameter") << hex;
        }
    }
}

TEST(AlgIdParamsNull, OctetsAfterTheNullAreIncomplete)
{
    const orrin::Bytes der = bytesOf("05 00 05 00");
    // A second NULL after the first is not a parameter error but leftover input, hence
    // ASN1_MALFORMED and not the algorithm's message.
    const auto failure = failureOf([&] { orrin::AlgIdParamsSha256WithRsa params(der); });
    EXPECT_EQ(failure.code, orrin::ErrorCode::ASN1_MALFORMED);
    EXPECT_EQ(failure.message, "Incomplete ASN.1");
}

} // namespace
