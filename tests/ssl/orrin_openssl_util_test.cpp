#include "orrin_openssl_util.h"

#include "expect_raise.h"
#include "orrin_error_codes.h"
#include "orrin_openssl_system.h"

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
        SSL_CTX* client = OpensslUtil::createClientContext(static_cast<OpensslDefs::CLIENT_METHOD>(c.number));
        SSL_CTX* server = OpensslUtil::createServerContext(static_cast<OpensslDefs::SERVER_METHOD>(c.number));
        for (SSL_CTX* context : {client, server}) {
            SSL* connection = SSL_new(context);
            EXPECT_EQ(c.version, SSL_version(connection)) << c.number;
            EXPECT_EQ(context == server ? 1 : 0, SSL_is_server(connection)) << c.number;
            SSL_free(connection);
        }
        for (SSL_CTX* context : {client, server}) {
            const long mode = SSL_CTX_get_mode(context);
            EXPECT_EQ(SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, mode & SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER) << c.number;
            EXPECT_EQ(defaultMode, mode & defaultMode) << c.number;
        }
        SSL_CTX_free(client);
        SSL_CTX_free(server);
    }
}

TEST_F(OpensslUtilTest, MethodNumbersWithoutAMethodAreRefused)
{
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
    wide.setUnsignedBeBytes(bytes, sizeof bytes);
    orrin::BigInt negative;
    negative.setBeBytes(bytes, sizeof bytes);
    for (const orrin::BigInt* value : {&wide, &negative}) {
        BIGNUM* number = OpensslUtil::toOpensslBigNum(*value);
        uint8_t back[sizeof bytes];
        ASSERT_EQ(static_cast<int>(sizeof bytes), BN_bn2binpad(number, back, sizeof back));
        BN_free(number);
        if (value == &wide)
            EXPECT_EQ(0, memcmp(bytes, back, sizeof bytes));
        else
            EXPECT_EQ(0x7F, back[0]) << "the magnitude of a negative value";
    }
}

TEST_F(OpensslUtilTest, RaisedErrorsCarryOpensslsTextAndLeaveTheQueueEmpty)
{
    const unsigned long noCiphers = ERR_PACK(ERR_LIB_SSL, 0, SSL_R_NO_CIPHERS_AVAILABLE);
    const std::string expected = std::string("Failed at SSL_read(). ") + ERR_reason_error_string(noCiphers) +
        ", and the error occurred in " + ERR_lib_error_string(noCiphers) + " of unknown().";
    const struct {
        uint32_t code;
        unsigned long error;
        const char* message;
    } cases[] = {
        {orrin::ErrorCode::TLS_PROTOCOL_ERROR, noCiphers, expected.c_str()},
        {orrin::ErrorCode::SYSCALL_FAILED, 0, "Failed at SSL_read()."},
        {orrin::ErrorCode::TLS_PROTOCOL_ERROR, ERR_PACK(ERR_LIB_USER, 0, 4095),
         "Failed at SSL_read(). unknown, and the error occurred in unknown of unknown()."},
    };
    for (const auto& c : cases) {
        ERR_raise(ERR_LIB_SSL, SSL_R_NO_CIPHERS_AVAILABLE);
        expectRaise(c.code, c.message, [&] { ORRIN_RAISE_OPENSSL(c.code, c.error, "SSL_read()"); });
        EXPECT_EQ(0u, ERR_peek_error()) << "a stale error would mislead the next SSL_get_error";
    }
}

} // namespace
