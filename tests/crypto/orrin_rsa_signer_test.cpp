// The RSA signers' and verifier's configuration and state: which
// identifiers each accepts, the order of init, update and finish, and the
// digest length the hashed signer insists on.

#include "expect_raise.h"
#include "orrin_alg_id.h"
#include "orrin_error_codes.h"
#include "orrin_rsa_hashed_signer.h"
#include "orrin_rsa_signer.h"
#include "orrin_rsa_verifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orrin;
using test_support::expectRaise;

namespace {

// NULL_POINTER is the message for update or finish before init. NO_ALGORITHM is the message for
// init (and the hashed signer's finish) before any algorithm.
const char* const NULL_POINTER = "Null pointer exception.";
const char* const NO_ALGORITHM = "No signature algorithm found.";

// Each class's setAlgorithm, by name.
struct Configurable {
    const char* name;
    // Wraps one object's setAlgorithm so a single loop can drive all three classes. The lambdas
    // capture the objects by reference, so the objects must outlive the array.
    std::function<void(AlgId::ALG)> setAlgorithm;
};

} // namespace

// Every refused identifier is tried on all three classes. RsaSigner and RsaVerifier report only
// the enumerator's number, while RsaHashedSigner also gives its name. Plain RSA with no digest is
// NOT_FOUND rather than UNSUPPORTED.
TEST(RsaSignatureAlgorithms, IdentifiersThatAreNotRsaSignaturesAreRefused)
{
    RsaSigner signer;
    RsaHashedSigner hashed;
    RsaVerifier verifier;
    const Configurable classes[] = {
        {"RsaSigner", [&](AlgId::ALG a) { signer.setAlgorithm(a); }},
        {"RsaHashedSigner", [&](AlgId::ALG a) { hashed.setAlgorithm(a); }},
        {"RsaVerifier", [&](AlgId::ALG a) { verifier.setAlgorithm(a); }},
    };
    struct Row {
        AlgId::ALG alg;
        uint32_t code;
        const char* signerMessage; // RsaSigner and RsaVerifier
        const char* hashedMessage; // RsaHashedSigner
    };
    const Row rows[] = {
        // Not RSA at all.
        {AlgId::DSA_WITH_SHA1, ErrorCode::UNSUPPORTED, "Unknown RSA signature algorithm: 59.",
         "Unknown RSA signature algorithm: dsa-with-sha1(59)."},
        {AlgId::SHA1, ErrorCode::UNSUPPORTED, "Unknown RSA signature algorithm: 3.",
         "Unknown RSA signature algorithm: sha1(3)."},
        {AlgId::UNKNOWN, ErrorCode::UNSUPPORTED, "Unknown RSA signature algorithm: 64.",
         "Unknown RSA signature algorithm: unknown(64)."},
        // RSA without a digest.
        {AlgId::RSA, ErrorCode::NOT_FOUND, "Applied digest algotihm is not found: specified algorithm = rsa(46).",
         "Applied digest algotihm is not found: specified algorithm = rsa(46)."},
    };
    for (const Row& row : rows) {
        for (const Configurable& c : classes) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(row.alg)));
            // The class name is the only thing that tells which of a row's two messages applies.
            const bool hashedClass = std::string(c.name) == "RsaHashedSigner";
            expectRaise(row.code, hashedClass ? row.hashedMessage : row.signerMessage, [&] { c.setAlgorithm(row.alg); });
        }
    }
    // The MD5 and SHA-1 pair has no digest identifier: only the hashed signer takes it.
    hashed.setAlgorithm(AlgId::MD5_SHA1);
    // Indices 0 and 2 are RsaSigner and RsaVerifier, and both refuse MD5_SHA1 with NOT_FOUND.
    // Index 1, the hashed signer, accepted it just above without raising.
    for (size_t i : {0, 2}) {
        SCOPED_TRACE(classes[i].name);
        expectRaise(ErrorCode::NOT_FOUND, "Applied digest algotihm is not found: specified algorithm = unknown(63).",
                    [&] { classes[i].setAlgorithm(AlgId::MD5_SHA1); });
    }
}

// The required order is setAlgorithm, then init, then update and finish. After init, a null data
// pointer is still refused as ARGUMENT_REQUIRED.
TEST(RsaSigner, MessageCallsBeforeInitAndInitBeforeAnAlgorithmAreRefused)
{
    RsaSigner signer;
    const uint8_t byte = 1;
    expectRaise(ErrorCode::ILLEGAL_STATE, NO_ALGORITHM, [&] { signer.init(); });
    signer.setAlgorithm(AlgId::SHA2_256_WITH_RSA);
    expectRaise(ErrorCode::ILLEGAL_STATE, NULL_POINTER, [&] { signer.update(&byte, 1); });
    expectRaise(ErrorCode::ILLEGAL_STATE, NULL_POINTER, [&] { signer.finish(); });
    signer.init();
    expectRaise(ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { signer.update(nullptr, 1); });
    // A failed setAlgorithm keeps the earlier one: init still works.
    expectRaise(ErrorCode::UNSUPPORTED, nullptr, [&] { signer.setAlgorithm(AlgId::DSA_WITH_SHA1); });
    signer.init();
}

// Before any algorithm, both init and finish raise NO_ALGORITHM. The hashed signer checks for the
// algorithm before it checks the collected length.
TEST(RsaHashedSigner, CollectsExactlyTheDigestLengthOfItsAlgorithm)
{
    RsaHashedSigner signer;
    expectRaise(ErrorCode::ILLEGAL_STATE, NO_ALGORITHM, [&] { signer.init(); });
    expectRaise(ErrorCode::ILLEGAL_STATE, NO_ALGORITHM, [&] { signer.finish(); });

    struct Row {
        AlgId::ALG alg;
        uint32_t length;
    };
    // Digest length per identifier. MD5_SHA1's 36 is MD5's 16 plus SHA-1's 20.
    const Row rows[] = {
        {AlgId::MD2_WITH_RSA, 16},      {AlgId::MD5_WITH_RSA, 16},      {AlgId::SHA1_WITH_RSA, 20},
        {AlgId::SHA2_224_WITH_RSA, 28}, {AlgId::SHA2_256_WITH_RSA, 32}, {AlgId::SHA2_384_WITH_RSA, 48},
        {AlgId::SHA2_512_WITH_RSA, 64}, {AlgId::OIW_SHA1_WITH_RSA, 20}, {AlgId::MD5_SHA1, 36},
    };
    // 65 bytes covers the longest row, 64, plus the one extra byte the loop tries.
    const std::string bytes(65, 'x');
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.alg));
        signer.setAlgorithm(row.alg);
        signer.init();
        // Trace for SHA1_WITH_RSA (20 bytes). Updating 19 bytes makes finish refuse. Updating 2
        // more would reach 21, so both are refused and neither is kept. Then 1 byte reaches
        // exactly 20, and any further byte is TOO_MANY.
        signer.update(data, row.length - 1);
        expectRaise(ErrorCode::INVALID_ARGUMENT, "Invalid input data length.", [&] { signer.finish(); });
        // Two bytes more would overflow: refused whole, so one byte still fits.
        expectRaise(ErrorCode::TOO_MANY, "Input data length is too long.", [&] { signer.update(data, 2); });
        signer.update(data, 1);
        expectRaise(ErrorCode::TOO_MANY, "Input data length is too long.", [&] { signer.update(data, 1); });
        // init drops what was collected.
        signer.init();
        expectRaise(ErrorCode::INVALID_ARGUMENT, "Invalid input data length.", [&] { signer.finish(); });
    }
    // After the loop the signer holds MD5_SHA1 with nothing collected. A null pointer is refused
    // as ARGUMENT_REQUIRED, not as a length error.
    expectRaise(ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { signer.update(nullptr, 1); });
}

// update works here without init. The 40 bytes collected under SHA-512's 64-byte limit stay when
// the algorithm switches to SHA-1's 20. The signer is then already over its limit, so one more
// byte is TOO_MANY, and finish refuses 40 as the wrong length.
TEST(RsaHashedSigner, SwitchingToAShorterDigestMidwayRefusesFurtherBytes)
{
    RsaHashedSigner signer;
    signer.setAlgorithm(AlgId::SHA2_512_WITH_RSA);
    const std::string bytes(40, 'x');
    signer.update(reinterpret_cast<const uint8_t*>(bytes.data()), 40);
    signer.setAlgorithm(AlgId::SHA1_WITH_RSA);
    expectRaise(ErrorCode::TOO_MANY, "Input data length is too long.",
                [&] { signer.update(reinterpret_cast<const uint8_t*>(bytes.data()), 1); });
    expectRaise(ErrorCode::INVALID_ARGUMENT, "Invalid input data length.", [&] { signer.finish(); });
}

// The verifier's init without an algorithm raises NOT_FOUND with its own text, unlike the signers'
// ILLEGAL_STATE. A null data pointer is reported as ARGUMENT_REQUIRED even before init, so that
// argument check precedes the state check.
TEST(RsaVerifier, MessageCallsBeforeAnAlgorithmAreRefused)
{
    RsaVerifier verifier;
    const uint8_t byte = 1;
    expectRaise(ErrorCode::NOT_FOUND, "Digest algorithm is not found.", [&] { verifier.init(); });
    expectRaise(ErrorCode::ILLEGAL_STATE, NULL_POINTER, [&] { verifier.update(&byte, 1); });
    expectRaise(ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { verifier.update(nullptr, 1); });
}
