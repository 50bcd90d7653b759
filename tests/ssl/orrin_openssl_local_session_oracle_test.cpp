// A packet analyser judges what the local session hands its watcher: the
// bytes of each side, sent as the TCP payload of that side of a
// conversation, must read as a complete TLS handshake, the application data
// each side sent, and the client's closing alert. The server logs its
// secrets for the analyser, so TLS 1.3's encrypted handshake and alert are
// judged too. With TLS 1.2 the server's certificate travels in the clear,
// and must be the credential's, byte for byte.

#include "engine_test_support.h"
#include "orrin_file_ostream.h"
#include "orrin_inet_addr_port.h"
#include "orrin_inet_address.h"
#include "orrin_ip_packets_rebuilder.h"
#include "orrin_openssl_local_session.h"
#include "orrin_pcap_writer.h"
#include "outside_tool.h"
#include "prerequisite.h"
#include "temp_dir.h"
#include "tls_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using orrin::IpPacketsRebuilder;
using orrin::OpensslDefs;

namespace {

const uint8_t CLIENT_MAC[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
const uint8_t SERVER_MAC[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x02};

orrin::InetAddrPort endpoint(const char* address, uint16_t port)
{
    const orrin::cbytes text(reinterpret_cast<const uint8_t*>(address), static_cast<uint32_t>(std::strlen(address)));
    return orrin::InetAddrPort(orrin::InetAddress::parseNumericNameCalmly(text), port);
}

// What the traffic writer does with the session's bytes: TCP payload of
// the side that wrote them. The server's bytes are kept as well.
class PayloadWatcher : public orrin::TwoWayIoWatcher {
public:
    explicit PayloadWatcher(IpPacketsRebuilder& builder) : builder(builder) {}
    void onServerWrite(const uint8_t* data, uint32_t length) override
    {
        builder.writeTcpPayload(IpPacketsRebuilder::SERVER, data, length);
        serverBytes.insert(serverBytes.end(), data, data + length);
    }
    void onClientWrite(const uint8_t* data, uint32_t length) override
    {
        builder.writeTcpPayload(IpPacketsRebuilder::CLIENT, data, length);
    }

    std::vector<uint8_t> serverBytes;

private:
    IpPacketsRebuilder& builder;
};

size_t uint24At(const std::vector<uint8_t>& bytes, size_t at)
{
    return (static_cast<size_t>(bytes[at]) << 16) | (static_cast<size_t>(bytes[at + 1]) << 8) | bytes[at + 2];
}

// The first certificate of the Certificate message in the byte stream of a
// TLS 1.2 server, whose handshake messages are in the clear up to its
// change cipher spec; empty when there is none or the stream is cut short.
std::vector<uint8_t> firstCertificate(const std::vector<uint8_t>& stream)
{
    const uint8_t HANDSHAKE_RECORD = 22;
    const uint8_t CERTIFICATE_MESSAGE = 11;
    // A message may span records: the fragments are joined first. Each
    // record: type, version (2 bytes), length (2 bytes), fragment.
    std::vector<uint8_t> messages;
    size_t at = 0;
    while (stream.size() - at >= 5 && stream[at] == HANDSHAKE_RECORD) {
        const size_t length = (static_cast<size_t>(stream[at + 3]) << 8) | stream[at + 4];
        if (stream.size() - at - 5 < length)
            return {};
        messages.insert(messages.end(), stream.begin() + at + 5, stream.begin() + at + 5 + length);
        at += 5 + length;
    }
    // Each message: type, length (3 bytes), body. The Certificate body:
    // the length of the list (3 bytes), then each certificate's length (3
    // bytes) and DER.
    for (size_t message = 0; messages.size() - message >= 4;) {
        const size_t length = uint24At(messages, message + 1);
        const size_t body = message + 4;
        if (messages.size() - body < length)
            return {};
        if (messages[message] == CERTIFICATE_MESSAGE) {
            if (length < 6)
                return {};
            const size_t listLength = uint24At(messages, body);
            const size_t certLength = uint24At(messages, body + 3);
            if (listLength > length - 3 || certLength > listLength - 3)
                return {};
            return std::vector<uint8_t>(messages.begin() + body + 6, messages.begin() + body + 6 + certLength);
        }
        message = body + length;
    }
    return {};
}

// The secrets of every connection made from a context, in the key log
// format the analyser reads.
std::string& keyLog()
{
    static std::string lines;
    return lines;
}

void logKey(const SSL*, const char* line)
{
    keyLog() += std::string(line) + "\n";
}

// One frame's fields as the analyser decodes them (the HTTP dissector is
// off, so decrypted data stays plain data).
struct Decoded {
    std::string port;
    std::set<std::string> messages;
    std::string version;
    std::string data;
    std::string alert;
};

std::string toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

class LocalSessionAnalyserTest : public ::testing::TestWithParam<OpensslDefs::SERVER_METHOD> {
protected:
    void SetUp() override
    {
        if (!outside_tool::haveCommand("tshark"))
            MISSING_PREREQUISITE() << "tshark is not installed";
        keyLog().clear();
    }

    std::string tshark(const std::string& options)
    {
        return outside_tool::run("tshark -n -r '" + dir.file("tls.pcap") + "' -o 'tls.keylog_file:" +
                                     dir.file("keys.log") + "' --disable-protocol http " + options + " 2>/dev/null",
                                 "");
    }

    // The TLS frames, decrypted with the logged secrets.
    std::vector<Decoded> decode()
    {
        std::vector<Decoded> frames;
        const std::string text =
            tshark("-Y tls -T fields -E separator=';' -E occurrence=a -E aggregator=, -e tcp.srcport "
                   "-e tls.handshake.type -e tls.handshake.extensions.supported_version -e data.data "
                   "-e tls.alert_message.level -e tls.alert_message.desc");
        for (const std::string& line : outside_tool::splitLines(text)) {
            const std::vector<std::string> f = split(line, ';');
            if (f.size() != 6) {
                ADD_FAILURE() << "unexpected line: " << line;
                continue;
            }
            Decoded d;
            d.port = f[0];
            if (!f[1].empty())
                for (const std::string& type : split(f[1], ','))
                    d.messages.insert(type);
            d.version = f[2];
            d.data = f[3];
            d.alert = f[4].empty() ? "" : f[4] + "/" + f[5];
            frames.push_back(d);
        }
        return frames;
    }

    test_support::TempDir dir;
};

TEST_P(LocalSessionAnalyserTest, TheAnalyserReadsAWholeConversation)
{
    ASSERT_FALSE(dir.path.empty());
    const std::string request = "request from the client";
    const std::string response = std::string(2000, 'R') + std::string(1000, 'S');
    std::vector<uint8_t> serverBytes;
    {
        orrin::OstreamPtr file =
            orrin::smart_ptr<orrin::FileOstream>::create(orrin::String(dir.file("tls.pcap").c_str()), "cw", false);
        orrin::smart_ptr<orrin::PcapWriter> pcap = orrin::smart_ptr<orrin::PcapWriter>::create(file, 1700000000);
        IpPacketsRebuilder builder(pcap, orrin::cbytes(CLIENT_MAC, 6), orrin::cbytes(SERVER_MAC, 6));
        builder.setClient(endpoint("192.0.2.10", 49152));
        builder.setServer(endpoint("198.51.100.20", 443));

        orrin::smart_ptr<tlstest::TestServerContext> context = tlstest::makeServerContext(GetParam());
        SSL_CTX_set_keylog_callback(context->getContext(), &logKey);
        orrin::OpensslLocalSession session(context);
        orrin::smart_ptr<PayloadWatcher> watcher = orrin::smart_ptr<PayloadWatcher>::create(builder);
        session.setWatcher(watcher);

        builder.writeTcpHandshake();
        session.handshake();
        session.writeFromClient(reinterpret_cast<const uint8_t*>(request.data()),
                                static_cast<uint32_t>(request.size()));
        session.writeFromServer(reinterpret_cast<const uint8_t*>(response.data()),
                                static_cast<uint32_t>(response.size()));
        session.shutdownFromClient();
        builder.writeTcpShutdown(IpPacketsRebuilder::CLIENT);
        pcap->close();
        serverBytes = watcher->serverBytes;
    }
    ASSERT_TRUE(dir.write("keys.log", keyLog()));

    const bool tls13 = GetParam() == OpensslDefs::SERVER_TLS;
    std::set<std::string> clientMessages;
    std::set<std::string> serverMessages;
    std::string version;
    std::vector<std::string> data;
    std::vector<std::string> alerts;
    for (const Decoded& d : decode()) {
        const bool fromClient = d.port == "49152";
        (fromClient ? clientMessages : serverMessages).insert(d.messages.begin(), d.messages.end());
        if (d.messages.count("2") != 0)
            version = d.version;
        if (!d.data.empty())
            data.push_back(d.port + ":" + d.data);
        if (!d.alert.empty())
            alerts.push_back(d.port + ":" + d.alert);
    }

    // Every handshake message of the version, each on its side: 1
    // ClientHello, 2 ServerHello, 4 NewSessionTicket, 8 EncryptedExtensions,
    // 11 Certificate, 12 ServerKeyExchange, 14 ServerHelloDone, 15
    // CertificateVerify, 16 ClientKeyExchange, 20 Finished.
    typedef std::set<std::string> Messages;
    const Messages clientExpected = tls13 ? Messages{"1", "20"} : Messages{"1", "16", "20"};
    const Messages serverExpected =
        tls13 ? Messages{"2", "4", "8", "11", "15", "20"} : Messages{"2", "4", "11", "12", "14", "20"};
    EXPECT_EQ(tls13 ? "0x0304" : "", version);
    EXPECT_EQ(clientExpected, clientMessages);
    EXPECT_EQ(serverExpected, serverMessages);
    if (!tls13) {
        const std::vector<uint8_t> certificate = firstCertificate(serverBytes);
        EXPECT_FALSE(certificate.empty()) << "no Certificate message in the clear";
        const orrin::Bytes der = tlstest::derOf(tlstest::Credential::shared().cert);
        EXPECT_EQ(std::vector<uint8_t>(der.data(), der.data() + der.length()), certificate);
    }
    // The plaintext of each side, once, in order.
    EXPECT_EQ((std::vector<std::string>{"49152:" + toHex(request), "443:" + toHex(response)}), data);
    // One closing alert (warning, close_notify), from the client.
    EXPECT_EQ(std::vector<std::string>{"49152:1/0"}, alerts);
    EXPECT_EQ("",
              tshark("-Y '_ws.malformed || _ws.expert.severity >= error || tcp.analysis.flags' -T fields "
                     "-e frame.number"));
}

INSTANTIATE_TEST_SUITE_P(Versions, LocalSessionAnalyserTest,
                         ::testing::Values(OpensslDefs::SERVER_TLS, OpensslDefs::SERVER_TLS1_2));

} // namespace
