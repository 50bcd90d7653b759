/*
 * Tests check that OpensslError::take removes the oldest entry of the thread's OpenSSL error queue
 * and empties the rest of it. They check that it keeps that entry's code, file, line, function and
 * data as its own strings. They also check that describe builds text only from the parts OpenSSL
 * recorded. Each test starts and ends with a cleared queue, after OpensslSystem is initialized so
 * that library and reason texts can be looked up.
 */
#include "orrin_openssl_error.h"

#include "orrin_openssl_system.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

using orrin::OpensslError;

namespace {

class OpensslErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The error texts are loaded with the library.
        orrin::OpensslSystem::initialize();
        // Clearing here means no entry left by initialization or by an earlier test can become the
        // oldest entry that take returns.
        ERR_clear_error();
    }
    void TearDown() override { ERR_clear_error(); }
};

TEST_F(OpensslErrorTest, TakingKeepsTheOldestEntryAndEmptiesTheQueue)
{
    // ERR_raise records the __LINE__ of its own call, which is the next line.
    const int line = __LINE__ + 1;
    ERR_raise(ERR_LIB_SSL, SSL_R_NO_CIPHERS_AVAILABLE);
    // A second entry, with data, shows that take returns the first entry, and that this entry's
    // text is dropped along with it.
    ERR_raise_data(ERR_LIB_X509, X509_R_KEY_VALUES_MISMATCH, "queued %s", "later");
    const OpensslError error = OpensslError::take();
    EXPECT_FALSE(error.isEmpty());
    // The code is compared in packed form: library and reason, with a zero function part.
    EXPECT_EQ(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_NO_CIPHERS_AVAILABLE), error.getCode());
    EXPECT_STREQ(__FILE__, error.getFile().c_str());
    EXPECT_EQ(line, error.getLine());
    // What ERR_raise records as the function in this language.
    EXPECT_STREQ(OPENSSL_FUNC, error.getFunction().c_str());
    EXPECT_TRUE(error.getData().isEmpty()) << "the later entry's text belongs to that entry";
    EXPECT_EQ(0u, ERR_peek_error()) << "a stale entry would mislead the next SSL_get_error";

    // A take on the now empty queue gives an empty error with code 0 and an empty description.
    const OpensslError none = OpensslError::take();
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(0u, none.getCode());
    EXPECT_TRUE(none.describe().isEmpty());
}

TEST_F(OpensslErrorTest, TheTextsOutliveTheQueueEntry)
{
    ERR_raise_data(ERR_LIB_SSL, SSL_R_NO_CIPHERS_AVAILABLE, "group %d", 29);
    const OpensslError error = OpensslError::take();
    // More entries than the queue holds, so that its storage is reused.
    for (int i = 0; i < 2 * ERR_NUM_ERRORS; ++i)
        ERR_raise_data(ERR_LIB_X509, X509_R_KEY_VALUES_MISMATCH, "overwritten %d", i);
    // This still reads "group 29" after every queue slot was written over twice, which holds only
    // if take copied the texts out of the entry.
    EXPECT_STREQ("group 29", error.getData().c_str());
    EXPECT_STREQ(__FILE__, error.getFile().c_str());
    EXPECT_STREQ(OPENSSL_FUNC, error.getFunction().c_str());
}

TEST_F(OpensslErrorTest, TheDescriptionLeavesOutWhatOpensslDidNotGive)
{
    // Each case gives the parts of one entry, where a null pointer or a zero line means OpenSSL
    // recorded nothing, together with the description expected from them.
    const struct {
        int library;
        int reason;
        const char* file;
        int line;
        const char* function;
        const char* data;
        const char* text;
    } cases[] = {
        {ERR_LIB_SSL, SSL_R_NO_CIPHERS_AVAILABLE, "ssl/pick.c", 7, "pick_cipher", nullptr,
         "no ciphers available, and the error occurred in SSL routines of pick_cipher() at ssl/pick.c:7"},
        {ERR_LIB_SSL, SSL_R_NO_CIPHERS_AVAILABLE, "ssl/pick.c", 7, "pick_cipher", "group 29",
         "no ciphers available (group 29), and the error occurred in SSL routines of pick_cipher() at ssl/pick.c:7"},
        {ERR_LIB_SSL, SSL_R_NO_CIPHERS_AVAILABLE, "ssl/pick.c", 7, nullptr, nullptr,
         "no ciphers available, and the error occurred in SSL routines at ssl/pick.c:7"},
        {ERR_LIB_X509, X509_R_KEY_VALUES_MISMATCH, nullptr, 0, nullptr, nullptr,
         "key values mismatch, and the error occurred in x509 certificate routines"},
        // Numbers OpenSSL has no text for read as in its own error strings.
        {ERR_LIB_USER, 4095, "app.c", 12, "check", nullptr,
         "reason(4095), and the error occurred in lib(128) of check() at app.c:12"},
    };
    // The entry is built by hand with ERR_new, ERR_set_debug and ERR_set_error, so that file and
    // function can be null, which ERR_raise never makes them.
    for (const auto& c : cases) {
        ERR_new();
        ERR_set_debug(c.file, c.line, c.function);
        if (c.data != nullptr)
            ERR_set_error(c.library, c.reason, "%s", c.data);
        else
            ERR_set_error(c.library, c.reason, nullptr);
        const OpensslError error = OpensslError::take();
        EXPECT_EQ(ERR_PACK(c.library, 0, c.reason), error.getCode()) << c.text;
        // For example, the third case has no function, so " of pick_cipher()" drops out; the
        // fourth also has no file, so " at file:line" drops out as well.
        EXPECT_STREQ(c.text, error.describe().c_str());
    }
}

} // namespace
