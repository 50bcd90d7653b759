#ifndef ORRIN_OPENSSL_UTIL_H
#define ORRIN_OPENSSL_UTIL_H

#include "orrin_big_int.h"
#include "orrin_openssl_defs.h"
#include "orrin_openssl_error.h"
#include "orrin_x509_cert.h"

#include <openssl/bn.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdint>

namespace orrin {

// Factories of OpenSSL contexts, conversions of the library's values into
// OpenSSL objects, and the raise of a failed OpenSSL call. Every object
// returned is new and owned by the caller, who frees it with the matching
// OpenSSL free function. Nothing here keeps state; any thread may call.
class OpensslUtil {
public:
    // A new client (server) context of the method, with
    // SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER added to the modes OpenSSL set.
    // A number without a method raises ErrorCode::UNSUPPORTED_METHOD
    // "Unsupported SSL method: %u."; a failed SSL_CTX_new raises
    // ErrorCode::OUT_OF_MEMORY "Failed at SSL_CTX_new( <method>() ). probably,
    // OpenSSL is not initialized yet.".
    static SSL_CTX* createClientContext(OpensslDefs::CLIENT_METHOD method);
    static SSL_CTX* createServerContext(OpensslDefs::SERVER_METHOD method);

    // A new X509 decoded from the DER bytes the certificate holds. Bytes
    // OpenSSL cannot read (or trailing bytes after the certificate) raise
    // ErrorCode::MALFORMED_DATA "Failed at d2i_X509_AUX().".
    static X509* toOpensslCert(const X509Cert& cert);

    // A new BIGNUM holding the magnitude of value (the sign is dropped).
    // Raises ErrorCode::OUT_OF_MEMORY "Failed at BN_new." or "Failed at BN_bin2bn.".
    static BIGNUM* toOpensslBigNum(const BigInt& value);

    // Raises code with OpenSSL's own description of error, which the caller
    // took (OpensslError::take) right where the call named by callText
    // ("SSL_read()") failed: "Failed at <callText>. <error.describe()>." or,
    // for no error, "Failed at <callText>.". The file, line and function are
    // the raising site's (ORRIN_RAISE_OPENSSL fills them in). The thread's
    // OpenSSL error queue is not touched: taking the error emptied it.
    [[noreturn]] static void raiseError(uint32_t code, const OpensslError& error, const char* file, int line,
                                        const char* function, const char* callText);

    // Records the exception being handled (call it only inside a catch
    // block) with flag word 2, when the process logger takes its code: the
    // functions OpenSSL calls back answer failure with OpenSSL's own value
    // and must not let an exception escape, so this is where it is seen.
    // Never raises.
    static void recordCallbackFailure(const char* file, int line, const char* function) noexcept;

    OpensslUtil() = delete;
};

} // namespace orrin

// raiseError with the raising site's own file, line and function.
#define ORRIN_RAISE_OPENSSL(code, error, callText)                                                                     \
    ::orrin::OpensslUtil::raiseError((code), (error), __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, (callText))

// recordCallbackFailure with the callback's own file, line and function.
#define ORRIN_RECORD_OPENSSL_CALLBACK_FAILURE()                                                                        \
    ::orrin::OpensslUtil::recordCallbackFailure(__FILE_NAME__, __LINE__, __PRETTY_FUNCTION__)

#endif
