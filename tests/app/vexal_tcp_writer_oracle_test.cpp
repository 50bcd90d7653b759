// An outside packet analyser judges whole conversations written through the
// TCP writer and the unit's TCP operations: checksums, well-formed frames,
// clean sequence analysis of the stateful conversations, the conversation
// table with its frame and byte counts, and each reassembled payload.

#include "tcp_test_support.h"
#include "vexal_unit_tcp_operations.h"

#include "orrin_file_ostream.h"
#include "orrin_json_array.h"
#include "orrin_pcap_writer.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using orrin::IpPacketsRebuilder;
using vexal::UnitTcpOperations;
using namespace framestest;
using namespace tcptest;

namespace {

// The payloads are random bytes: the web dissector on port 80 would take
// them for broken requests.
const char* const OPTIONS = " -o ip.check_checksum:TRUE -o tcp.check_checksum:TRUE --disable-protocol http";

// Frame and byte counts of one conversation, each direction apart.
struct Counts {
    uint32_t framesToServer = 0, bytesToServer = 0, framesToClient = 0, bytesToClient = 0;
};

// Passes every frame to the pcap writer and counts it for its conversation,
// named by IP version and client port.
class CountingTee : public orrin::EthernetMessageWriter {
public:
    explicit CountingTee(orrin::EthernetMessageWriterPtr target) : target(target) {}
    using orrin::EthernetMessageWriter::writeMessage;
    void writeMessage(const uint8_t* frame, uint32_t length) override
    {
        const TcpFrame f = decodeTcp(Frame(frame, frame + length));
        Counts& c = conversations[key(f.v6, f.fromClient ? f.sourcePort : f.destinationPort)];
        (f.fromClient ? c.framesToServer : c.framesToClient) += 1;
        (f.fromClient ? c.bytesToServer : c.bytesToClient) += length;
        ++frames;
        target->writeMessage(frame, length);
    }
    void close() override { target->close(); }
    void flush() override { target->flush(); }

    static std::string key(bool v6, uint32_t clientPort) { return (v6 ? "6:" : "4:") + std::to_string(clientPort); }

    orrin::EthernetMessageWriterPtr target;
    std::map<std::string, Counts> conversations;
    uint32_t frames = 0;
};

struct Conversation {
    std::vector<uint8_t> fromClient;
    std::vector<uint8_t> fromServer;
};

// A byte count as the conversation table prints it: exact in bytes, else
// rounded to kB or MB (powers of 1000).
void expectBytes(uint32_t written, const std::string& number, const std::string& unit)
{
    const double scale = unit == "bytes" ? 1 : unit == "kB" ? 1e3 : unit == "MB" ? 1e6 : 0;
    ASSERT_NE(0, scale) << "unit " << unit;
    if (scale == 1)
        EXPECT_EQ(std::to_string(written), number);
    else
        EXPECT_NEAR(written / scale, std::stod(number), 1.0) << number << " " << unit;
}

class TcpConversationAnalyserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!outside_tool::haveCommand("tshark"))
            MISSING_PREREQUISITE() << "tshark not installed";
        path = dir.file("tcp.pcap");
        orrin::OstreamPtr file = orrin::smart_ptr<orrin::FileOstream>::create(orrin::String(path.c_str()), "cw", false);
        tee = orrin::smart_ptr<CountingTee>::create(orrin::smart_ptr<orrin::PcapWriter>::create(file, 1700000000));
    }

    std::unique_ptr<FakeUnit> unit(int32_t port, const char* client, const char* server)
    {
        return std::unique_ptr<FakeUnit>(new FakeUnit(port, tee, client, server));
    }

    // Streams bytes as data of one side through the unit's TCP writer, in
    // reads of step bytes, and remembers them for the follow check.
    void stream(FakeUnit& u, Conversation& c, IpPacketsRebuilder::INITIATOR side, const std::vector<uint8_t>& bytes,
                uint32_t step, bool autoHandshake = true)
    {
        u.getTcpWriter()->tcpSend(side, orrin::IstreamPtr(new ChunkIstream(bytes, step)), autoHandshake);
        std::vector<uint8_t>& seen = side == IpPacketsRebuilder::CLIENT ? c.fromClient : c.fromServer;
        seen.insert(seen.end(), bytes.begin(), bytes.end());
    }

    // Sends a file through the "file.raw" payload of the operations.
    void sendFile(FakeUnit& u, Conversation& c, IpPacketsRebuilder::INITIATOR side, const std::vector<uint8_t>& bytes)
    {
        const std::string name = dir.file("payload" + std::to_string(files++));
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        UnitTcpOperations::send(u, side, true, orrin::JsonValue("file.raw"), orrin::JsonValue(name.c_str()));
        std::vector<uint8_t>& seen = side == IpPacketsRebuilder::CLIENT ? c.fromClient : c.fromServer;
        seen.insert(seen.end(), bytes.begin(), bytes.end());
    }

    void sendText(FakeUnit& u, Conversation& c, IpPacketsRebuilder::INITIATOR side, const std::string& text)
    {
        UnitTcpOperations::send(u, side, true, orrin::JsonValue("text"), orrin::JsonValue(text.c_str()));
        std::vector<uint8_t>& seen = side == IpPacketsRebuilder::CLIENT ? c.fromClient : c.fromServer;
        seen.insert(seen.end(), text.begin(), text.end());
    }

    void finish() { tee->close(); }

    std::vector<std::string> tshark(const std::string& options)
    {
        return runLines("tshark -n -r '" + path + "'" + OPTIONS + " 2>/dev/null " + options);
    }

    // The payload of each direction of a stream (its index, or its two
    // endpoints), reassembled by the analyser.
    Conversation follow(size_t stream) { return follow(std::to_string(stream)); }
    Conversation follow(const std::string& stream)
    {
        Conversation c;
        bool inBody = false;
        for (const std::string& line : tshark("-q -z follow,tcp,raw," + stream)) {
            if (line.rfind("Node 1:", 0) == 0) {
                inBody = true;
                continue;
            }
            if (!inBody || line.empty() || line[0] == '=')
                continue;
            const bool server = line[0] == '\t';
            std::vector<uint8_t>& target = server ? c.fromServer : c.fromClient;
            const std::string digits = server ? line.substr(1) : line;
            for (size_t i = 0; i + 1 < digits.size(); i += 2)
                target.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
        }
        return c;
    }

    void expectCleanFrames(bool stateful)
    {
        const std::vector<std::string> count = tshark("-T fields -e frame.number");
        EXPECT_EQ(tee->frames, count.size()) << "the analyser reads every frame";
        const std::vector<std::string> good = tshark("-Y 'tcp.checksum.status == 1' -T fields -e frame.number");
        EXPECT_EQ(tee->frames, good.size()) << "every TCP checksum verified good";
        const std::vector<std::string> badIp = tshark("-Y 'ip && ip.checksum.status != 1' -T fields -e frame.number");
        EXPECT_TRUE(badIp.empty()) << badIp.size() << " IPv4 headers without a good checksum";
        std::string faults = "ip.checksum.status == 0 || tcp.checksum.status == 0 || _ws.malformed || "
                             "_ws.expert.severity >= error";
        if (stateful)
            faults += " || tcp.analysis.flags";
        const std::vector<std::string> found =
            tshark("-Y '" + faults + "' -T fields -e frame.number -e _ws.expert.message");
        EXPECT_TRUE(found.empty()) << found.size() << " faulty frames, first: " << found.front();
    }

    TempDir dir;
    std::string path;
    orrin::smart_ptr<CountingTee> tee;
    int files = 0;
};

} // namespace

TEST_F(TcpConversationAnalyserTest, StatefulConversationsAreCleanAndReassembleExactly)
{
    std::vector<Conversation> expected;

    // IPv4, a small exchange, closed by the client.
    expected.emplace_back();
    auto a = unit(40001, "192.0.2.1", "198.51.100.2");
    sendText(*a, expected.back(), IpPacketsRebuilder::CLIENT, "GET / HTTP/1.1\r\nHost: example\r\n\r\n");
    sendText(*a, expected.back(), IpPacketsRebuilder::SERVER, "HTTP/1.1 204 No Content\r\n\r\n");
    UnitTcpOperations::shutdown(*a, IpPacketsRebuilder::CLIENT);
    UnitTcpOperations::newSession(*a);

    // IPv6, a handshake of its own first, data both ways, closed by the server.
    expected.emplace_back();
    auto b = unit(40002, "2001:db8::1", "2001:db8:1::2");
    UnitTcpOperations::handshake(*b);
    stream(*b, expected.back(), IpPacketsRebuilder::SERVER, pattern(1, 1), 4096);
    stream(*b, expected.back(), IpPacketsRebuilder::CLIENT, pattern(4097, 2), 4096);
    stream(*b, expected.back(), IpPacketsRebuilder::SERVER, pattern(5000, 3), 777);
    UnitTcpOperations::shutdown(*b, IpPacketsRebuilder::SERVER);
    UnitTcpOperations::newSession(*b);

    // IPv4, a 1 MB request in odd reads and a 3 MB response from a file;
    // closed at the end of the session.
    expected.emplace_back();
    auto c = unit(40003, "192.0.2.1", "198.51.100.2");
    stream(*c, expected.back(), IpPacketsRebuilder::CLIENT, pattern(1 << 20, 4), 1000);
    sendFile(*c, expected.back(), IpPacketsRebuilder::SERVER, pattern(3 << 20, 5));
    UnitTcpOperations::newSession(*c);

    // IPv6, 2 MB from the client, closed by the server.
    expected.emplace_back();
    auto d = unit(40004, "2001:db8::1", "2001:db8:1::2");
    sendFile(*d, expected.back(), IpPacketsRebuilder::CLIENT, pattern(2 << 20, 6));
    UnitTcpOperations::shutdown(*d, IpPacketsRebuilder::SERVER);
    UnitTcpOperations::newSession(*d);

    // Three sessions in a row of one unit without a written port: each on a
    // port of its own, sequence numbers carried over.
    auto e = unit(-1, "192.0.2.7", "198.51.100.2");
    std::vector<uint16_t> ports;
    for (int session = 0; session < 3; ++session) {
        expected.emplace_back();
        ports.push_back(e->getPacketsRebuilder()->getClient().getPort());
        sendText(*e, expected.back(), IpPacketsRebuilder::CLIENT, "request " + std::to_string(session));
        stream(*e, expected.back(), IpPacketsRebuilder::SERVER, pattern(3000 + session, 10 + session), 4096);
        UnitTcpOperations::newSession(*e);
    }
    finish();

    expectCleanFrames(true);

    // The conversation table: one row per connection, with the frames of
    // each direction as they were written and their bytes (to the unit the
    // table prints them in).
    std::map<std::string, std::vector<std::string>> table;
    for (const std::string& line : tshark("-q -z conv,tcp")) {
        if (line.find("<->") == std::string::npos)
            continue;
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string field; row.size() < 9 && fields >> field;)
            row.push_back(field);
        ASSERT_EQ(9u, row.size()) << line;
        const std::string& client = row[0];
        const bool v6 = std::count(client.begin(), client.end(), ':') > 1;
        table[CountingTee::key(v6, static_cast<uint32_t>(std::stoul(client.substr(client.rfind(':') + 1))))] = row;
    }
    EXPECT_EQ(7u, table.size());
    EXPECT_EQ(tee->conversations.size(), table.size());
    for (const auto& written : tee->conversations) {
        const std::vector<std::string>& row = table[written.first];
        ASSERT_EQ(9u, row.size()) << "no row for conversation " << written.first;
        // "client <-> server  framesToClient bytes unit  framesToServer bytes unit"
        EXPECT_EQ(std::to_string(written.second.framesToClient), row[3]) << written.first;
        EXPECT_EQ(std::to_string(written.second.framesToServer), row[6]) << written.first;
        expectBytes(written.second.bytesToClient, row[4], row[5]);
        expectBytes(written.second.bytesToServer, row[7], row[8]);
    }

    // Every stream reassembles to exactly the bytes each side sent.
    ASSERT_EQ(7u, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Conversation seen = follow(i);
        EXPECT_EQ(expected[i].fromClient.size(), seen.fromClient.size()) << "stream " << i;
        EXPECT_TRUE(expected[i].fromClient == seen.fromClient) << "stream " << i;
        EXPECT_EQ(expected[i].fromServer.size(), seen.fromServer.size()) << "stream " << i;
        EXPECT_TRUE(expected[i].fromServer == seen.fromServer) << "stream " << i;
    }
}

// The stateless forms: lone SYNs, SYN and SYN/ACK without the final ACK,
// data without any handshake and shutdowns of connections never opened. The
// analyser may find such conversations odd, but every frame must be well
// formed with good checksums, and the data must still reassemble.
TEST_F(TcpConversationAnalyserTest, StatelessFramesAreWellFormed)
{
    uint32_t port = 41000;
    std::vector<std::string> dataStreams;
    const std::pair<const char*, const char*> endpoints[] = {{"192.0.2.1", "198.51.100.2"},
                                                              {"2001:db8::1", "2001:db8:1::2"}};
    for (const auto& ends : endpoints) {
        auto syn = unit(static_cast<int32_t>(port++), ends.first, ends.second);
        UnitTcpOperations::synStateless(*syn);
        UnitTcpOperations::synStateless(*syn);
        auto half = unit(static_cast<int32_t>(port++), ends.first, ends.second);
        UnitTcpOperations::synSynackStateless(*half);

        const bool v6 = std::string(ends.first).find(':') != std::string::npos;
        const std::string client = v6 ? "[" + std::string(ends.first) + "]" : std::string(ends.first);
        const std::string server = v6 ? "[" + std::string(ends.second) + "]" : std::string(ends.second);
        dataStreams.push_back(client + ":" + std::to_string(port) + "," + server + ":80");
        auto data = unit(static_cast<int32_t>(port++), ends.first, ends.second);
        Conversation unused;
        stream(*data, unused, IpPacketsRebuilder::CLIENT, pattern(3000, 20), 4096, false);
        stream(*data, unused, IpPacketsRebuilder::SERVER, pattern(100, 21), 4096, false);
        UnitTcpOperations::shutdownStateless(*data, IpPacketsRebuilder::SERVER);
        UnitTcpOperations::shutdownStateless(*data, IpPacketsRebuilder::CLIENT);
    }
    finish();
    expectCleanFrames(false);
    EXPECT_EQ(2u * (2 + 2 + 6 + 2 + 8), tee->frames);
    for (const std::string& pair : dataStreams) {
        const Conversation seen = follow(pair);
        EXPECT_TRUE(pattern(3000, 20) == seen.fromClient) << pair;
        EXPECT_TRUE(pattern(100, 21) == seen.fromServer) << pair;
    }
}
