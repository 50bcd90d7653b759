/*
 * Tests OpensslUtil and the raising of OpenSSL errors. It covers contexts built from client and
 * server method numbers, refusal of numbers with no method, and BigInt to BIGNUM conversion. It
 * also covers the message ORRIN_RAISE_OPENSSL builds from a taken OpenSSL error, and certificate
 * conversion to X509 as judged by the openssl program. The fixture initializes OpensslSystem
 * before each test.
 */
#include "orrin_openssl_util.h"

#include "engine_test_support.h"
#include "expect_raise.h"
#include "orrin_error_codes.h"
#include "orrin_openssl_system.h"
#include "outside_tool.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <openssl/err.h>

#include <string>

using orrin::ErrorCode::UNSUPPORTED_METHOD;
using orrin::OpensslDefs;
using orrin::OpensslUtil;
using test_support::expectRaise;

namespace {

class OpensslUtilTest : public ::testing::Test {
protected:
    void SetUp() override { orrin::OpensslSystem::initialize(); }
};

TEST_F(OpensslUtilTest, ContextsHaveTheirMethodAndAcceptAMovingWriteBuffer)
{
    // The mode OpenSSL gives a new context on its own, which must survive.
    SSL_CTX* plain = SSL_CTX_new(TLS_method());
    // The bits a plain SSL_CTX has by default; created contexts must keep them beside the
    // moving-write-buffer bit.
    const long defaultMode = SSL_CTX_get_mode(plain);
    SSL_CTX_free(plain);

    // A connection starts at the highest version its method allows.
    const struct {
        uint32_t number;
        int version;
    } cases[] = {
        {OpensslDefs::CLIENT_TLS, TLS1_3_VERSION},
        {OpensslDefs::CLIENT_TLS1, TLS1_VERSION},
        {OpensslDefs::CLIENT_TLS1_1, TLS1_1_VERSION},
        {OpensslDefs::CLIENT_TLS1_2, TLS1_2_VERSION},
    };
    for (const auto& c : cases) {
        // Each number in the table is valid as both a client and a server method.
        SSL_CTX* client = OpensslUtil::createClientContext(static_cast<OpensslDefs::CLIENT_METHOD>(c.number));
        SSL_CTX* server = OpensslUtil::createServerContext(static_cast<OpensslDefs::SERVER_METHOD>(c.number));
        for (SSL_CTX* context : {client, server}) {
            SSL* connection = SSL_new(context);
            EXPECT_EQ(c.version, SSL_version(connection)) << c.number;
            // Connections of the server context must report themselves as servers, those of the
            // client context must not.
            EXPECT_EQ(context == server ? 1 : 0, SSL_is_server(connection)) << c.number;
            SSL_free(connection);
        }
        for (SSL_CTX* context : {client, server}) {
            const long mode = SSL_CTX_get_mode(context);
            EXPECT_EQ(SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, mode & SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER) << c.number;
            // Every default bit must still be set; added bits do not matter.
            EXPECT_EQ(defaultMode, mode & defaultMode) << c.number;
        }
        SSL_CTX_free(client);
        SSL_CTX_free(server);
    }
}

TEST_F(OpensslUtilTest, MethodNumbersWithoutAMethodAreRefused)
{
    // The number appears in decimal in the message, so 0xFFFFFFFF gives "Unsupported SSL method:
    // 4294967295.".
    for (uint32_t number : {1u, 2u, 6u, 0xFFFFFFFFu}) {
        const std::string message = "Unsupported SSL method: " + std::to_string(number) + ".";
        expectRaise(UNSUPPORTED_METHOD, message.c_str(),
                    [&] { OpensslUtil::createClientContext(static_cast<OpensslDefs::CLIENT_METHOD>(number)); });
        expectRaise(UNSUPPORTED_METHOD, message.c_str(),
                    [&] { OpensslUtil::createServerContext(static_cast<OpensslDefs::SERVER_METHOD>(number)); });
    }
}

TEST_F(OpensslUtilTest, BigNumbersCarryTheMagnitude)
{
    const struct {
        orrin::BigInt value;
        const char* hex;
    } cases[] = {
        {orrin::BigInt(0), "0"},
        {orrin::BigInt(-5), "05"},
        {orrin::BigInt(255), "FF"},
        {orrin::BigInt(INT64_MIN), "8000000000000000"},
    };
    for (const auto& c : cases) {
        // The BIGNUM gets the magnitude only: -5 becomes 5, which BN_bn2hex prints in whole bytes
        // as "05", zero prints as "0", and INT64_MIN comes out as 2^63.
        BIGNUM* number = OpensslUtil::toOpensslBigNum(c.value);
        ASSERT_NE(nullptr, number);
        EXPECT_EQ(0, BN_is_negative(number)) << c.hex;
        char* hex = BN_bn2hex(number);
        EXPECT_STREQ(c.hex, hex);
        OPENSSL_free(hex);
        BN_free(number);
    }

    // A magnitude wider than any machine word, and its two's complement.
    const uint8_t bytes[] = {0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD};
    orrin::BigInt wide;
    // The same bytes read as unsigned and as signed; the unsigned value must come back byte for
    // byte, the signed one is checked only in its leading byte.
    wide.setUnsignedBeBytes(bytes, sizeof bytes);
    orrin::BigInt negative;
    negative.setBeBytes(bytes, sizeof bytes);
    for (const orrin::BigInt* value : {&wide, &negative}) {
        BIGNUM* number = OpensslUtil::toOpensslBigNum(*value);
        uint8_t back[sizeof bytes];
        // BN_bn2binpad fills exactly the buffer's size, and fails with -1 if the number is wider.
        ASSERT_EQ(static_cast<int>(sizeof bytes), BN_bn2binpad(number, back, sizeof back));
        BN_free(number);
        if (value == &wide)
            EXPECT_EQ(0, memcmp(bytes, back, sizeof bytes));
        else
            EXPECT_EQ(0x7F, back[0]) << "the magnitude of a negative value";
    }
}

TEST_F(OpensslUtilTest, RaisedErrorsCarryTheTakenErrorAndPopNothing)
{
    // Queues one SSL error by hand with a file, line and function, which take() then removes into
    // taken.
    ERR_new();
    ERR_set_debug("ssl/pick.c", 7, "pick_cipher");
    ERR_set_error(ERR_LIB_SSL, SSL_R_NO_CIPHERS_AVAILABLE, nullptr);
    const orrin::OpensslError taken = orrin::OpensslError::take();
    // A default OpensslError holds no error, so its message ends after the failed call.
    const orrin::OpensslError none;
    const struct {
        uint32_t code;
        const orrin::OpensslError& error;
        const char* message;
    } cases[] = {
        {orrin::ErrorCode::TLS_PROTOCOL_ERROR, taken,
         "Failed at SSL_read(). no ciphers available, and the error occurred in SSL routines of pick_cipher() at "
         "ssl/pick.c:7."},
        {orrin::ErrorCode::SYSCALL_FAILED, none, "Failed at SSL_read()."},
    };
    for (const auto& c : cases) {
        // Whatever is queued now belongs to someone else.
        ERR_raise(ERR_LIB_X509, X509_R_KEY_VALUES_MISMATCH);
        expectRaise(c.code, c.message, [&] { ORRIN_RAISE_OPENSSL(c.code, c.error, "SSL_read()"); });
        EXPECT_EQ(ERR_PACK(ERR_LIB_X509, 0, X509_R_KEY_VALUES_MISMATCH), ERR_peek_error()) << "the raise popped";
        ERR_clear_error();
    }
}

} // namespace

namespace {

TEST_F(OpensslUtilTest, ACertificateConvertsToExactlyTheDerItHolds)
{
    // The conversion is judged by the openssl command-line program at that path.
    REQUIRE_PROGRAM("/usr/bin/openssl");
    const orrin::Bytes der = tlstest::derOf(tlstest::Credential::shared().cert);
    ASSERT_FALSE(der.isEmpty());
    X509* converted = OpensslUtil::toOpensslCert(orrin::X509Cert(der));
    ASSERT_NE(nullptr, converted);
    const orrin::Bytes written = tlstest::derOf(converted);
    X509_free(converted);
    // openssl's own reading of the converted certificate gives our bytes back.
    const std::string judged = outside_tool::run("openssl x509 -inform DER -outform DER",
                                                 std::string(reinterpret_cast<const char*>(written.data()), written.length()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(der.data()), der.length()), judged);
}

TEST_F(OpensslUtilTest, ACertificateWithoutBytesIsRefused)
{
    // An empty certificate makes d2i_X509_AUX fail, raised as MALFORMED_DATA.
    expectRaise(orrin::ErrorCode::MALFORMED_DATA, "Failed at d2i_X509_AUX().",
                [] { OpensslUtil::toOpensslCert(orrin::X509Cert()); });
    // The raise leaves no error queued behind it.
    EXPECT_EQ(0u, ERR_peek_error());
}

} // namespace
