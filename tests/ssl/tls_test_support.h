#ifndef VEXAL_TESTS_TLS_TEST_SUPPORT_H
#define VEXAL_TESTS_TLS_TEST_SUPPORT_H

// What the TLS tests share: OpenSSL started once, a server credential made
// with OpenSSL itself, a server context that installs it, and a watcher that
// records what the two sides of a local session write.

#include "orrin_openssl_server_context.h"
#include "orrin_openssl_system.h"
#include "orrin_two_way_io_watcher.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tlstest {

// An RSA key and a self-signed certificate for it, made by OpenSSL.
struct Credential {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;

    Credential()
    {
        orrin::OpensslSystem::initialize();
        key = EVP_RSA_gen(2048);
        cert = X509_new();
        if (key == nullptr || cert == nullptr)
            return;
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("tls.test"), -1, -1,
                                   0);
        X509_set_issuer_name(cert, name);
        X509_set_pubkey(cert, key);
        if (X509_sign(cert, key, EVP_sha256()) <= 0) {
            X509_free(cert);
            cert = nullptr;
        }
    }
    ~Credential()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    Credential(const Credential&) = delete;
    Credential& operator=(const Credential&) = delete;

    // One for the whole test program: RSA key generation takes a while.
    static const Credential& shared()
    {
        static const Credential credential;
        return credential;
    }
};

// A server context whose credential a test installs from OpenSSL objects.
class TestServerContext : public orrin::OpensslServerContext {
public:
    explicit TestServerContext(orrin::OpensslDefs::SERVER_METHOD method = orrin::OpensslDefs::SERVER_TLS)
        : orrin::OpensslServerContext(method)
    {}
    using orrin::OpensslServerContext::installCredential;
};

// A started OpenSSL and a server context holding the shared credential.
inline orrin::smart_ptr<TestServerContext>
makeServerContext(orrin::OpensslDefs::SERVER_METHOD method = orrin::OpensslDefs::SERVER_TLS)
{
    const Credential& credential = Credential::shared();
    orrin::smart_ptr<TestServerContext> context = orrin::smart_ptr<TestServerContext>::create(method);
    EXPECT_NE(nullptr, credential.cert);
    context->installCredential(credential.cert, credential.key);
    return context;
}

// One notification: the side that wrote and the bytes.
struct Write {
    bool fromClient;
    std::vector<uint8_t> bytes;
};

// Records every write; throws from the write numbered failAt (counting from
// 0) when that is set.
class RecordingWatcher : public orrin::TwoWayIoWatcher {
public:
    void onServerWrite(const uint8_t* data, uint32_t length) override { record(false, data, length); }
    void onClientWrite(const uint8_t* data, uint32_t length) override { record(true, data, length); }

    // The bytes one side wrote, in order.
    std::vector<uint8_t> stream(bool fromClient) const
    {
        std::vector<uint8_t> bytes;
        for (const Write& write : writes)
            if (write.fromClient == fromClient)
                bytes.insert(bytes.end(), write.bytes.begin(), write.bytes.end());
        return bytes;
    }

    std::vector<Write> writes;
    int failAt = -1;

private:
    void record(bool fromClient, const uint8_t* data, uint32_t length)
    {
        if (static_cast<int>(writes.size()) == failAt) {
            writes.push_back({fromClient, {}});
            throw std::runtime_error("watcher refused the bytes");
        }
        writes.push_back({fromClient, std::vector<uint8_t>(data, data + length)});
    }
};

// The content types of the TLS records in a byte stream (20 change cipher
// spec, 21 alert, 22 handshake, 23 application data); a record cut short
// gives -1 as its last entry.
inline std::vector<int> recordTypes(const std::vector<uint8_t>& stream)
{
    std::vector<int> types;
    size_t at = 0;
    while (at < stream.size()) {
        if (stream.size() - at < 5) {
            types.push_back(-1);
            break;
        }
        const size_t length = (static_cast<size_t>(stream[at + 3]) << 8) | stream[at + 4];
        if (stream.size() - at - 5 < length) {
            types.push_back(-1);
            break;
        }
        types.push_back(stream[at]);
        at += 5 + length;
    }
    return types;
}

} // namespace tlstest

#endif
