// TLS conversations written by the ssl operations, judged by an outside
// packet analyser: real records of an in-process client and server, carried
// as TCP data of the side that wrote them, between the TCP handshake and the
// TCP shutdown the operations ask for.
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace vexaltest;

namespace {

// One unit with the sequence, by default on port 443 (where the analyser
// looks for TLS by itself).
std::string unit(const std::string& sequence, const std::string& client = "192.0.2.10", int port = 443)
{
    return R"({"client": ")" + client + R"(", "server": "198.51.100.7:)" + std::to_string(port) + R"(", "sequence": )" +
        sequence + "}";
}

// The frames of a capture as "side|tcp flags|tls content types|tls 1.3
// outer types|handshake types", side "c" for frames the client sent (after
// the hellos, TLS 1.3 records show only their outer type).
std::vector<std::string> frames(const ScratchDir& dir, const std::string& pcap)
{
    std::vector<std::string> lines =
        tsharkFields(dir, pcap, {"ip.src", "tcp.flags", "tls.record.content_type", "tls.record.opaque_type", "tls.handshake.type"});
    for (std::string& line : lines)
        line = (line.compare(0, 10, "192.0.2.10") == 0 ? "c" : "s") + line.substr(line.find('|'));
    return lines;
}

size_t countMatching(const std::vector<std::string>& lines, const std::string& part)
{
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

RunResult runUnits(const ScratchDir& dir, const std::string& units, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args{"--out.file", dir.file("o.pcap")};
    args.insert(args.end(), extra.begin(), extra.end());
    return runVexal(dir, args, "[" + units + "]");
}

TEST(VexalTlsScript, SendAloneWritesBothHandshakesDataAndTheClosesAtUnitEnd)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    RunResult run = runUnits(dir, unit(R"([["ssl.send", "GET / HTTP/1.1\r\n\r\n"]])"));
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(std::vector<std::string>{}, tsharkTcpProblems(dir, dir.file("o.pcap")));
    const std::vector<std::string> lines = frames(dir, dir.file("o.pcap"));
    ASSERT_GE(lines.size(), 8u);
    // The TCP handshake comes first, then the ClientHello from the client.
    EXPECT_EQ("c|0x0002|||", lines[0]);
    EXPECT_EQ("s|0x0012|||", lines[1]);
    EXPECT_EQ("c|0x0010|||", lines[2]);
    EXPECT_EQ("c|0x0018|22||1", lines[3]);
    EXPECT_EQ(1u, countMatching(lines, "|22||1"));
    EXPECT_EQ(1u, countMatching(lines, "s|0x0018|22"));
    // The session close: the client's (encrypted) close alert, then the
    // client-initiated TCP shutdown.
    const std::vector<std::string> tail(lines.end() - 6, lines.end());
    EXPECT_EQ("c|0x0018||23|", tail[0]);
    EXPECT_EQ("s|0x0010|||", tail[1]);
    EXPECT_EQ("c|0x0011|||", tail[2]);
}

TEST(VexalTlsScript, ShutdownThenSendStartsANewTlsSessionOnTheSameConnection)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    RunResult run = runUnits(dir, unit(R"([["ssl.handshake"], ["ssl.send", "one"], ["ssl.shutdown-by-peer"],
                                            ["ssl.send", "two"], ["ssl.recv", "three"], ["tcp.shutdown"]])"));
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(std::vector<std::string>{}, tsharkTcpProblems(dir, dir.file("o.pcap")));
    const std::vector<std::string> lines = frames(dir, dir.file("o.pcap"));
    EXPECT_EQ(1u, countMatching(lines, "|0x0002|"));
    EXPECT_EQ(2u, countMatching(lines, "|22||1"));
    EXPECT_EQ(1u, countMatching(lines, "c|0x0011|"));
}

TEST(VexalTlsScript, ShutdownsWithoutTcpConnectionWriteNothing)
{
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    ScratchDir dir;
    RunResult quiet = runUnits(dir, unit(R"([["ssl.shutdown"], ["ssl.shutdown-by-peer"]])"));
    ASSERT_EQ(0, quiet.status) << quiet.err;
    const RunResult info = runCommand(dir, {"/usr/bin/capinfos", "-M", "-c", dir.file("o.pcap")}, "");
    EXPECT_NE(std::string::npos, info.out.find("Number of packets:   0")) << info.out << info.err;
}

TEST(VexalTlsScript, UnitsOnPoolThreadsShareOneCredential)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    std::string units;
    for (int i = 0; i < 4; ++i)
        units += (i == 0 ? "" : ",") + unit(R"([["ssl.send", "hello"], ["ssl.recv", "world"]])");
    RunResult run = runUnits(dir, units, {"--thread.pool", "4"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(std::vector<std::string>{}, tsharkTcpProblems(dir, dir.file("o.pcap")));
    const std::vector<std::string> lines = frames(dir, dir.file("o.pcap"));
    EXPECT_EQ(4u, countMatching(lines, "|22||1"));
    EXPECT_EQ(4u, countMatching(lines, "|0x0002|"));
}

// A step of a scenario: an operation and, for ssl.send and ssl.recv, the
// payload as the script writes it and the number of bytes it stands for.
struct Step {
    std::string op;
    std::string payload;
    size_t bytes;
};

Step step(const char* op)
{
    return {op, "", 0};
}

// A payload written out in the script; nothing in it is a JSON escape or a
// variable, so every character is one byte sent.
Step text(const char* op, const std::string& payload)
{
    return {op, payload, payload.size()};
}

Step randomText(const char* op, size_t bytes)
{
    return {op, "${rand.alnum(" + std::to_string(bytes) + ")}", bytes};
}

std::string longText(size_t bytes)
{
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string payload;
    for (size_t i = 0; i < bytes; ++i)
        payload.push_back(letters[i % (sizeof(letters) - 1)]);
    return payload;
}

bool carriesPayload(const Step& s)
{
    return s.op == "ssl.send" || s.op == "ssl.recv";
}

// The steps as a unit's sequence; emptied, every payload is "": the same
// TLS sessions with the same handshakes, tickets and alerts, without data.
std::string sequence(const std::vector<Step>& steps, bool emptied)
{
    std::string out;
    for (const Step& s : steps) {
        out += (out.empty() ? "[[\"" : ", [\"") + s.op + "\"";
        if (carriesPayload(s))
            out += ", \"" + (emptied ? std::string() : s.payload) + "\"";
        out += "]";
    }
    return out + "]";
}

size_t bytesSent(const std::vector<Step>& steps, const char* op)
{
    size_t bytes = 0;
    for (const Step& s : steps)
        bytes += s.op == op ? s.bytes : 0;
    return bytes;
}

TlsSideRead sideTotal(const std::vector<TlsSessionRead>& sessions, bool client)
{
    TlsSideRead total;
    for (const TlsSessionRead& session : sessions) {
        const TlsSideRead& side = client ? session.client : session.server;
        total.records += side.records;
        total.dataRecords += side.dataRecords;
        total.bytes += side.bytes;
    }
    return total;
}

// A TLS 1.3 record adds the inner content type and a 16-byte tag to what it
// carries, and carries at most 16,384 bytes.
constexpr int64_t RECORD_OVERHEAD = 17;
constexpr int64_t RECORD_DATA = 16384;
// A close alert: two bytes in one record.
constexpr size_t ALERT_RECORD = 2 + RECORD_OVERHEAD;

// The session tickets a TLS 1.3 server sends after each handshake.
constexpr int64_t TICKETS_PER_SESSION = 2;
// A ticket is the server's session state encrypted in blocks of this size.
// The state holds values encoded at their own length, random ones among
// them, so a ticket is a block shorter now and then: 234 bytes instead of
// 250 for about one ticket in 300.
constexpr int64_t TICKET_BLOCK = 16;

// What a side's payloads add to its records, against the unit whose payloads
// are empty: every byte sent, in records of type 23 only, as many as the
// largest record allows at least, nothing when nothing was sent. The server's
// totals (`tickets`: the tickets both units' servers sent) may also differ
// by whole ticket blocks, at most one a ticket.
void expectDataRecords(size_t sent, const TlsSideRead& with, const TlsSideRead& without, int64_t tickets)
{
    const int64_t records = static_cast<int64_t>(with.records) - static_cast<int64_t>(without.records);
    EXPECT_EQ(records, static_cast<int64_t>(with.dataRecords) - static_cast<int64_t>(without.dataRecords));
    const int64_t surplus = static_cast<int64_t>(with.bytes) - static_cast<int64_t>(without.bytes) -
                            (static_cast<int64_t>(sent) + RECORD_OVERHEAD * records);
    EXPECT_EQ(0, surplus % TICKET_BLOCK) << surplus;
    EXPECT_LE(std::abs(surplus), TICKET_BLOCK * tickets) << surplus;
    EXPECT_GE(records, (static_cast<int64_t>(sent) + RECORD_DATA - 1) / RECORD_DATA);
    if (sent == 0) {
        EXPECT_EQ(0, records);
    }
}

struct Scenario {
    const char* name;
    int port;
    std::vector<Step> steps;
    // One letter per TLS session: 'c' closed by the client's alert, 's' by
    // the server's, '-' left without one.
    std::string closes;
};

// Every TLS session that the scenarios write, as tshark reads the capture:
// a ClientHello from the client and a ServerHello choosing TLS 1.3 from the
// server per session, the data each side sent, the close alert of the side
// that ended each session, no malformed frame, bad checksum or TCP analysis
// flag. In TLS 1.3 the handshake after the ServerHello is encrypted into
// records of the same type as the data, so the data is what a scenario's
// records hold beyond those of its twin unit (client 192.0.2.11) whose
// payloads are all empty.
TEST(VexalTlsScript, ScenariosAsTsharkReadsTheirSessionsDataAndCloses)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    const Scenario scenarios[] = {
        {"handshake, then tcp.shutdown", 443, {step("ssl.handshake"), step("tcp.shutdown")}, "-"},
        {"handshake, closed at unit end", 443, {step("ssl.handshake")}, "c"},
        // Off 443, and both payloads larger than one record.
        {"large payloads both ways",
         4433,
         {step("ssl.handshake"), text("ssl.send", longText(20000)), randomText("ssl.recv", 40000),
          text("ssl.send", "GET /"), text("ssl.recv", "200 OK"), step("ssl.shutdown"), step("tcp.shutdown")},
         "c"},
        {"server closes TLS, then TCP",
         443,
         {text("ssl.send", "ping"), text("ssl.recv", "pong"), step("ssl.shutdown-by-peer"),
          step("tcp.shutdown-by-peer")},
         "s"},
        {"new sessions after either close",
         443,
         {step("ssl.handshake"), text("ssl.send", "one"), step("ssl.shutdown"), step("ssl.handshake"),
          text("ssl.send", "two"), text("ssl.recv", "three"), step("ssl.shutdown-by-peer"), text("ssl.recv", "four"),
          step("tcp.shutdown")},
         "cs-"},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        ScratchDir dir;
        const std::string pcap = dir.file("o.pcap");
        RunResult run = runUnits(dir,
                                 unit(sequence(scenario.steps, false), "192.0.2.10", scenario.port) + "," +
                                     unit(sequence(scenario.steps, true), "192.0.2.11", scenario.port));
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_EQ(std::vector<std::string>{}, tsharkTcpProblems(dir, pcap, {tlsOnPort(scenario.port)}));
        const std::vector<std::vector<TlsSessionRead>> streams = tsharkTlsSessions(dir, pcap, scenario.port);
        ASSERT_EQ(2u, streams.size());
        for (const std::vector<TlsSessionRead>& sessions : streams) {
            ASSERT_EQ(scenario.closes.size(), sessions.size());
            for (size_t i = 0; i < sessions.size(); ++i) {
                SCOPED_TRACE("session " + std::to_string(i));
                const TlsSessionRead& session = sessions[i];
                EXPECT_EQ(1u, session.client.clientHellos);
                EXPECT_EQ(0u, session.client.serverHellos);
                EXPECT_EQ(0u, session.server.clientHellos);
                EXPECT_EQ(1u, session.server.serverHellos);
                EXPECT_EQ("0x0304", session.version);
            }
        }
        // The closing side's alert is its last record in the session; the
        // other side may answer with its own.
        for (size_t i = 0; i < scenario.closes.size(); ++i) {
            SCOPED_TRACE("closes of session " + std::to_string(i));
            const TlsSessionRead& session = streams[0][i];
            if (scenario.closes[i] == 'c') {
                EXPECT_EQ(ALERT_RECORD, session.client.lastLength);
            }
            if (scenario.closes[i] == 's') {
                EXPECT_EQ(ALERT_RECORD, session.server.lastLength);
            }
            if (scenario.closes[i] == '-') {
                EXPECT_NE(ALERT_RECORD, session.client.lastLength);
                EXPECT_NE(ALERT_RECORD, session.server.lastLength);
            }
        }
        {
            SCOPED_TRACE("client data");
            expectDataRecords(bytesSent(scenario.steps, "ssl.send"), sideTotal(streams[0], true),
                              sideTotal(streams[1], true), 0);
        }
        {
            SCOPED_TRACE("server data");
            const int64_t tickets = 2 * TICKETS_PER_SESSION * static_cast<int64_t>(scenario.closes.size());
            expectDataRecords(bytesSent(scenario.steps, "ssl.recv"), sideTotal(streams[0], false),
                              sideTotal(streams[1], false), tickets);
        }
    }
}

// Whatever closes or forgets the TCP connection ends the TLS session it
// carried, without a close alert (the connection is gone): in every round the
// TLS records of the connection start with a ClientHello of a new session.
TEST(VexalTlsScript, EveryCloserOfTheConnectionEndsTheTlsSessionOnIt)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    struct Closer {
        const char* op;
        // TCP handshakes of the three rounds.
        size_t handshakes;
        // Every connection closed before the next one starts on another port.
        bool separate;
        // The session close ends TLS in order, while the connection is up.
        bool clientAlert;
    };
    const Closer closers[] = {
        {"tcp.shutdown", 3, true, false},
        {"tcp.shutdown-by-peer", 3, true, false},
        {"session.new", 3, true, true},
        // The stateless forms leave the TCP state as it was: the next round
        // goes on on the new port without a TCP handshake.
        {"tcp.shutdown.stateless", 1, false, false},
        {"tcp.shutdown.shutdown-by-peer.stateless", 1, false, false},
        // Forgotten, not closed: a new handshake on the same ports.
        {"tcp.clear.state", 3, false, false},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.op);
        ScratchDir dir;
        const std::string pcap = dir.file("o.pcap");
        const std::string round = R"([["ssl.handshake"], ["ssl.send", "ping $i"], ["ssl.recv", "pong $i"], [")" +
            std::string(closer.op) + R"("]])";
        RunResult run = runUnits(dir, unit(R"([["for", [0, 3], "i", )" + round + "]]"));
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_EQ("", run.err);
        const std::vector<std::vector<TlsSessionRead>> streams = tsharkTlsSessions(dir, pcap, 443);
        ASSERT_EQ(3u, streams.size());
        for (const std::vector<TlsSessionRead>& sessions : streams) {
            ASSERT_EQ(1u, sessions.size());
            EXPECT_EQ(1u, sessions[0].client.clientHellos);
            EXPECT_EQ(1u, sessions[0].server.serverHellos);
            EXPECT_EQ(closer.clientAlert, sessions[0].client.lastLength == ALERT_RECORD);
            EXPECT_NE(ALERT_RECORD, sessions[0].server.lastLength);
        }
        EXPECT_EQ(closer.handshakes, tsharkFields(dir, pcap, {"frame.number"}, "tcp.flags == 0x002").size());
        if (closer.separate) {
            EXPECT_EQ(std::vector<std::string>{}, tsharkTcpProblems(dir, pcap));
        }
    }
}

// A failure of the output inside a TLS operation is reported as the output
// raised it, with the system's reason, instead of as the TLS call that was
// writing. A payload larger than the capture's buffer makes the output write
// during the operation.
TEST(VexalTlsScript, AFailingOutputNamesItsOwnCause)
{
    REQUIRE_PROGRAM("/bin/bash");
    struct Failure {
        const char* name;
        std::string sequence;
        std::vector<std::string> options;
        // The capture goes to standard output, read by a reader that stops
        // after 100 bytes.
        bool piped;
        std::string error;
    };
    const std::string large = R"([["ssl.send", "${rand.alnum(400000)}"]])";
    const Failure failures[] = {
        {"full disk",
         large,
         {"--out.file", "/dev/full"},
         false,
         "ssl.send: Failed to write to the file: /dev/full: No space left on device."},
        {"closed pipe", large, {}, true, "ssl.send: Failed to write to the file: stdout: Broken pipe."},
        {"frame time past the pcap range",
         R"([["ssl.handshake"], ["sys.time.drift", 3600000], ["ssl.send", "late"]])",
         {"--out.file", "/dev/null", "--pcap.stime", "2106-02-07 06:00:00"},
         false,
         "ssl.send: Frame time is beyond the pcap range (2106-02-07 06:28:15 GMT): "},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        ScratchDir dir;
        writeFile(dir.file("in.json"), unit(failure.sequence));
        std::vector<std::string> args{"--in.file", dir.file("in.json")};
        args.insert(args.end(), failure.options.begin(), failure.options.end());
        RunResult run;
        if (failure.piped) {
            std::string command = programPath();
            for (const std::string& arg : args)
                command += " '" + arg + "'";
            const std::string pipeline = command + " | head -c 100 > /dev/null; exit ${PIPESTATUS[0]}";
            run = runCommand(dir, {"/bin/bash", "-c", pipeline}, "");
        } else {
            run = runVexal(dir, args);
        }
        EXPECT_EQ(2, run.status);
        EXPECT_EQ(0u, run.err.find("ERROR: " + dir.file("in.json") + ": line 1: " + failure.error)) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("SSL_")) << run.err;
        EXPECT_EQ(1u, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
    }
}

} // namespace
