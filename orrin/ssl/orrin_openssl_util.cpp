/*
 * Bridges the library's types and OpenSSL's. Contexts are made from a table of client or server
 * method functions looked up by number, certificates are read from DER, and big integers from
 * big-endian bytes. OpenSSL failures become raised errors, or log reports when raised inside
 * callbacks. Each converter hands the caller an object the caller must free, and frees what it
 * made before raising.
 */
#include "orrin_openssl_util.h"

#include "orrin_exception.h"
#include "orrin_system.h"

#include <openssl/err.h>

namespace orrin {

namespace {

typedef const SSL_METHOD* (*MethodFunction)();

// The OpenSSL method functions by number, with the names failure messages use.
struct MethodEntry {
    uint32_t number;
    MethodFunction method;
    const char* name;
};

const MethodEntry CLIENT_METHODS[] = {
    {OpensslDefs::CLIENT_TLS, &TLS_client_method, "TLS_client_method"},
    {OpensslDefs::CLIENT_TLS1, &TLSv1_client_method, "TLSv1_client_method"},
    {OpensslDefs::CLIENT_TLS1_1, &TLSv1_1_client_method, "TLSv1_1_client_method"},
    {OpensslDefs::CLIENT_TLS1_2, &TLSv1_2_client_method, "TLSv1_2_client_method"},
};

const MethodEntry SERVER_METHODS[] = {
    {OpensslDefs::SERVER_TLS, &TLS_server_method, "TLS_server_method"},
    {OpensslDefs::SERVER_TLS1, &TLSv1_server_method, "TLSv1_server_method"},
    {OpensslDefs::SERVER_TLS1_1, &TLSv1_1_server_method, "TLSv1_1_server_method"},
    {OpensslDefs::SERVER_TLS1_2, &TLSv1_2_server_method, "TLSv1_2_server_method"},
};

// Finds the entry whose number matches and builds a context from its method, and a number found in
// neither table ends in UNSUPPORTED_METHOD. Example: createServerContext with SERVER_TLS1_2
// reaches TLSv1_2_server_method.
template <size_t N>
SSL_CTX* createContext(const MethodEntry (&methods)[N], uint32_t number)
{
    for (const MethodEntry& entry : methods) {
        if (entry.number != number)
            continue;
        SSL_CTX* context = SSL_CTX_new(entry.method());
        if (context == nullptr)
            ORRIN_RAISEF(ErrorCode::OUT_OF_MEMORY,
                         "Failed at SSL_CTX_new( %s() ). probably, OpenSSL is not initialized yet.", entry.name);
        // The local session hands SSL_write the rest of its buffer after a
        // partial write, which may sit at another address.
        const long mode = SSL_CTX_ctrl(context, SSL_CTRL_MODE, 0, nullptr);
        // The current mode is read first and the flag is added to it, so flags already set stay
        // on.
        SSL_CTX_ctrl(context, SSL_CTRL_MODE, mode | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, nullptr);
        return context;
    }
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED_METHOD, "Unsupported SSL method: %u.", number);
}

} // namespace

SSL_CTX* OpensslUtil::createClientContext(OpensslDefs::CLIENT_METHOD method)
{
    return createContext(CLIENT_METHODS, static_cast<uint32_t>(method));
}

SSL_CTX* OpensslUtil::createServerContext(OpensslDefs::SERVER_METHOD method)
{
    return createContext(SERVER_METHODS, static_cast<uint32_t>(method));
}

X509* OpensslUtil::toOpensslCert(const X509Cert& cert)
{
    const Bytes& der = cert.getDer();
    const unsigned char* cursor = der.data();
    const unsigned char* const end = cursor + der.length();
    // An empty DER gives null without calling OpenSSL, so it ends in the same error as unreadable
    // bytes. d2i_X509_AUX moves cursor past what it consumed.
    X509* converted = der.length() == 0 ? nullptr : d2i_X509_AUX(nullptr, &cursor, static_cast<long>(der.length()));
    // Bytes left over mean OpenSSL would install something other than the
    // certificate we hold.
    if (converted == nullptr || cursor != end) {
        // X509_free accepts null, so one path covers both failures, and clearing the queue keeps
        // this error from surfacing in a later OpenSSL call.
        X509_free(converted);
        ERR_clear_error();
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Failed at d2i_X509_AUX().");
    }
    return converted;
}

BIGNUM* OpensslUtil::toOpensslBigNum(const BigInt& value)
{
    BIGNUM* number = BN_new();
    if (number == nullptr)
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Failed at BN_new.");
    const Bytes magnitude = value.toUnsignedBeBytes();
    // BN_bin2bn fills the BIGNUM made above from the big-endian bytes; on failure it is freed so
    // nothing leaks before raising.
    if (BN_bin2bn(magnitude.data(), static_cast<int>(magnitude.length()), number) == nullptr) {
        BN_free(number);
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Failed at BN_bin2bn.");
    }
    return number;
}

// Builds the report from the call text plus, when OpenSSL left an error, its description. The code
// treats reportf at level 9 as not returning, as the unreachable marker below tells the compiler.
void OpensslUtil::raiseError(uint32_t code, const OpensslError& error, const char* file, int line, const char* function,
                             const char* callText)
{
    if (error.isEmpty())
        System::reportf(nullptr, 9, code, ErrorCode::ALT_CODE, file, line, function, "Failed at %s.", callText);
    else
        System::reportf(nullptr, 9, code, ErrorCode::ALT_CODE, file, line, function, "Failed at %s. %s.", callText,
                        error.describe().c_str());
    __builtin_unreachable();
}

// Must run inside a catch handler, because the bare throw rethrows the exception being handled and
// with none it would end the program. Library exceptions are logged at level 2 with their own code
// and standard ones as TLS_PROTOCOL_ERROR. Any other exception, or a failure while logging, is
// dropped so noexcept holds.
void OpensslUtil::recordCallbackFailure(const char* file, int line, const char* function) noexcept
{
    try {
        try {
            throw;
        } catch (const exception& e) {
            System::report(nullptr, 2, static_cast<uint32_t>(e.getCode()), ErrorCode::ALT_CODE, file, line, function,
                           e.what());
        } catch (const std::exception& e) {
            System::report(nullptr, 2, ErrorCode::TLS_PROTOCOL_ERROR, ErrorCode::ALT_CODE, file, line, function,
                           e.what());
        }
    } catch (...) {
        // Neither a foreign exception nor a logger failure may reach OpenSSL.
    }
}

} // namespace orrin
