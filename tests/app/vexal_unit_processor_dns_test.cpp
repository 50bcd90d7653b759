// The DNS operations: queries and responses as tshark decodes them.
#include "prerequisite.h"
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

using namespace vexaltest;

namespace {

// Every DNS scenario runs between one client and a server on port 53; callers append the sequence
// array and the closing brace.
const char* const DNS_FIELDS_UNIT = R"({"client": "192.0.2.10", "server": "192.0.2.53:53", "sequence": )";

// Runs one sequence, expects exit status 0 and no tshark problems, and returns one string per
// frame: the listed fields joined by '|', with repeated values joined by ',', as the expected
// strings show.
std::vector<std::string> dnsFrames(const ScratchDir& dir, const std::string& sequence)
{
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")}, DNS_FIELDS_UNIT + sequence + "}");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(tsharkProblems(dir, dir.file("o.pcap")).empty());
    return tsharkFields(dir, dir.file("o.pcap"),
                        {"dns.id", "dns.flags", "dns.qry.name", "dns.qry.type", "dns.count.answers",
                         "dns.count.auth_rr", "dns.a", "dns.aaaa", "dns.txt", "dns.resp.ttl"});
}

TEST(VexalUnitProcessorDns, QueriesAndResponsesAsDecoded)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    // Array form: name, then answers, then authorities; the object form names each part by key.
    const std::vector<std::string> frames = dnsFrames(dir, R"([
        ["dns.q.a", "example.org"],
        ["dns.q.a", "www.example.org", "192.0.2.1"],
        {"op": "dns.q.aaaa", "q.name": "v6.example.org", "r.answers": {"aaaa": ["2001:db8::1"], "a": "192.0.2.2"}},
        ["dns.q.txt", "t.example.org", ["one", "two"]],
        ["dns.q.a", "empty.example.org", []],
        ["dns.q.a", "auth.example.org", [], "192.0.2.9"]])");
    // Each query is followed by a response with the same id, and ids count up from 1 per query.
    // With no record list the response flags are 0x8403, while an empty list gives 0x8400 with no
    // answers. Every record carries TTL 3600. The AAAA query's object form yields two answers, one
    // A and one AAAA.
    const std::vector<std::string> expected = {
        "0x0001|0x0000|example.org|1|0|0||||",
        "0x0001|0x8403|example.org|1|0|0||||",
        "0x0002|0x0000|www.example.org|1|0|0||||",
        "0x0002|0x8400|www.example.org|1|1|0|192.0.2.1|||3600",
        "0x0003|0x0000|v6.example.org|28|0|0||||",
        "0x0003|0x8400|v6.example.org|28|2|0|192.0.2.2|2001:db8::1||3600,3600",
        "0x0004|0x0000|t.example.org|16|0|0||||",
        "0x0004|0x8400|t.example.org|16|1|0|||one,two|3600",
        "0x0005|0x0000|empty.example.org|1|0|0||||",
        "0x0005|0x8400|empty.example.org|1|0|0||||",
        "0x0006|0x0000|auth.example.org|1|0|0||||",
        "0x0006|0x8400|auth.example.org|1|0|1|192.0.2.9|||3600",
    };
    EXPECT_EQ(expected, frames);
}

TEST(VexalUnitProcessorDns, ObjectFormTakesEachSectionFromItsOwnKey)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    // Authorities without answers stay authorities; the key order does not
    // matter.
    const std::vector<std::string> frames = dnsFrames(dir, R"([
        {"op": "dns.q.a", "q.name": "deleg.example.org", "r.authorities": "192.0.2.9"},
        {"r.authorities": ["192.0.2.7", "192.0.2.8"], "r.answers": "192.0.2.1", "q.name": "both.example.org",
         "op": "dns.q.a"},
        {"op": "dns.q.a", "q.name": "answers.example.org", "r.answers": "192.0.2.3"}])");
    // For both.example.org, dns.a lists the one answer before the two authorities, following their
    // order in the packet, not the key order in the script.
    const std::vector<std::string> expected = {
        "0x0001|0x0000|deleg.example.org|1|0|0||||",
        "0x0001|0x8400|deleg.example.org|1|0|1|192.0.2.9|||3600",
        "0x0002|0x0000|both.example.org|1|0|0||||",
        "0x0002|0x8400|both.example.org|1|1|2|192.0.2.1,192.0.2.7,192.0.2.8|||3600,3600,3600",
        "0x0003|0x0000|answers.example.org|1|0|0||||",
        "0x0003|0x8400|answers.example.org|1|1|0|192.0.2.3|||3600",
    };
    EXPECT_EQ(expected, frames);
}

TEST(VexalUnitProcessorDns, ALongResponseKeepsWholeRecordsAndSetsTc)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    // 200 A records need 12 + 21 + 200 * 16 bytes: far more than a frame.
    std::string answers = "[";
    for (int i = 0; i < 200; ++i)
        answers += std::string(i == 0 ? "" : ",") + "\"10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250) +
                   "\"";
    answers += "]";
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")},
                             std::string(DNS_FIELDS_UNIT) + R"([["dns.q.a", "many.example.org", )" + answers +
                                 R"(]]})");
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(tsharkProblems(dir, dir.file("o.pcap")).empty());
    // The filter keeps the response alone; the query frame is left out.
    const std::vector<std::string> response = tsharkFields(
        dir, dir.file("o.pcap"), {"dns.flags.truncated", "dns.count.answers", "udp.length"}, "dns.flags.response == 1");
    // Trace: 12 header bytes plus the 22-byte question plus 89 records of 16 bytes is 1458, which
    // fits 1472, and a 90th record would make 1474. Adding 8 UDP header bytes to 1458 gives the
    // length of 1466.
    ASSERT_EQ(1u, response.size());
    // 1472 bytes fit behind the IPv4 and UDP headers: the header, the
    // 22-byte question and 89 records of 16 bytes.
    EXPECT_EQ("1|89|1466", response[0]);
}

TEST(VexalUnitProcessorDns, BadRecordDescriptionsFailAfterTheQuery)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    struct Case {
        std::string item;
        std::string err;
    };
    const std::string at = "ERROR: standard input: line 1: ";
    const Case cases[] = {
        {R"(["dns.q.a", "x.org", 5])", at + "dns.q.a: Invalid format for DNS records.\n"},
        {R"(["dns.q.a", "x.org", "not-an-address"])", at + "dns.q.a: Invalid IP address: length = 0.\n"},
        {R"(["dns.q.a", "x.org", {"a": 1}])", at + "dns.q.a: Invalid format for DNS A records.\n"},
        {R"(["dns.q.aaaa", "x.org", "192.0.2.1"])", at + "dns.q.aaaa: Invalid IP address: length = 0.\n"},
        {R"(["dns.q.a", 7])", at + "dns.q.a: String is required for string value.\n"},
    };
    // Each case runs in its own scratch dir, so the pcap count belongs to that case alone.
    for (const Case& c : cases) {
        ScratchDir dir;
        RunResult run =
            runVexal(dir, {"--out.file", dir.file("o.pcap")}, std::string(DNS_FIELDS_UNIT) + "[" + c.item + "]}");
        EXPECT_EQ(2, run.status);
        EXPECT_EQ(c.err, run.err);
        // Records are read after the query frame is written, so a bad record still leaves one
        // query. A name that is not a string (the ", 7]" case) fails before any frame.
        const size_t queries = c.item.find(", 7]") == std::string::npos ? 1 : 0;
        EXPECT_EQ(queries, tsharkFields(dir, dir.file("o.pcap"), {"dns.id"}).size()) << c.item;
    }
}

} // namespace
