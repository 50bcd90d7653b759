// Errors name where they come from: the script (a file by its path,
// standard input by that name) and the line, before the chain of operation
// names; a file that cannot be opened gives the system's reason.
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

using namespace vexaltest;

namespace {

// Fails only when run, since udp.send gets no arguments. GOOD_UNIT has an empty sequence, sends
// nothing and never reports.
const char* const FAILING_UNIT = R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "sequence": [["udp.send"]]})";
const char* const GOOD_UNIT = R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "sequence": []})";

TEST(VexalErrorPlaces, ParseErrorsNameTheScriptAndTheLine)
{
    ScratchDir dir;
    writeFile(dir.file("b.json"), "{}\n{\n  \"a\": 1,\n  \"b\": }\n");
    writeFile(dir.file("main.json"), "{\"include\": \"" + dir.file("b.json") + "\"}\n");
    struct Case {
        std::vector<std::string> args;
        std::string script;
        std::string err;
    };
    const Case cases[] = {
        {{"--in.file", dir.file("b.json")}, "", "ERROR: " + dir.file("b.json") + ": line 4: Invalid JSON Value.\n"},
        {{"--in.file", dir.file("main.json")}, "", "ERROR: " + dir.file("b.json") + ": line 4: Invalid JSON Value.\n"},
        {{}, "\n[1,\n2,]", "ERROR: standard input: line 3: Invalid JSON Value.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--out.file");
        args.push_back(dir.file("o.pcap"));
        RunResult run = runVexal(dir, args, c.script);
        EXPECT_EQ(2, run.status);
        EXPECT_EQ(c.err, run.err);
    }
}

TEST(VexalErrorPlaces, UnitErrorsNameTheLineWhereTheUnitStarts)
{
    ScratchDir dir;
    const std::string list = std::string("[\n  \"comment\",\n  ") + GOOD_UNIT + ",\n  [\n    " + GOOD_UNIT + ",\n    " +
                             FAILING_UNIT + "\n  ]\n]\n";
    writeFile(dir.file("list.json"), "\n" + list);
    writeFile(dir.file("inc.json"), std::string(GOOD_UNIT) + "\n\n" + FAILING_UNIT + "\n");
    writeFile(dir.file("bad.json"), std::string("[\n") + GOOD_UNIT + ",\n 42\n]");
    const std::string invalidArgs = "udp.send: Invalid args for 'udp.send' operation.\n";
    struct Case {
        std::vector<std::string> args;
        std::string script;
        std::string err;
    };
    const Case cases[] = {
        // An element of a nested list: its own line.
        {{"--in.file", dir.file("list.json")}, "", "ERROR: " + dir.file("list.json") + ": line 7: " + invalidArgs},
        // A unit of an included file: that file and its line.
        {{}, "\n{\"include\": [\"" + dir.file("inc.json") + "\"]}",
         "ERROR: " + dir.file("inc.json") + ": line 3: " + invalidArgs},
        // A unit object on standard input, after two others.
        {{}, std::string(GOOD_UNIT) + "\n" + GOOD_UNIT + "\n\n" + FAILING_UNIT,
         "ERROR: standard input: line 4: " + invalidArgs},
        // An element that is no unit.
        {{"--in.file", dir.file("bad.json")}, "",
         "ERROR: " + dir.file("bad.json") + ": line 3: Unit must have JSON object or array.\n"},
        // A child of "process" reports through its parent.
        {{}, "\n" + std::string(R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "sequence": [["process", )") +
                 FAILING_UNIT + "]]}",
         "ERROR: standard input: line 2: process: " + invalidArgs},
        // A bad `global` section.
        {{}, "\n\n{\"global\": {\"config\": {\"net.gateways\": [\"bogus\"]}}}", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--out.file");
        args.push_back(dir.file("o.pcap"));
        RunResult run = runVexal(dir, args, c.script);
        EXPECT_EQ(2, run.status) << c.script;
        if (c.err.empty())
            EXPECT_EQ(0u, run.err.find("ERROR: standard input: line 3: ")) << run.err;
        else
            EXPECT_EQ(c.err, run.err) << c.script;
    }
    // On the pool the unit prints its own line, with the same place.
    RunResult pooled = runVexal(dir, {"--thread.pool", "2", "--in.file", dir.file("list.json"), "--out.file",
                                      dir.file("p.pcap")});
    EXPECT_EQ(2, pooled.status);
    EXPECT_EQ("ERROR: " + dir.file("list.json") + ": line 7: " + invalidArgs, pooled.err);
}

// plain is a regular file, so opening plain/x.json fails with the not-a-directory reason. Input
// and include files that cannot be opened carry no place. A file named by udp.send carries the
// unit's place and the operation name, and the --out.script copy fails like an input file.
TEST(VexalErrorPlaces, FilesThatCannotBeOpenedGiveTheSystemsReason)
{
    ScratchDir dir;
    const std::string missing = dir.file("missing.json");
    const std::string notDir = dir.file("plain/x.json");
    writeFile(dir.file("plain"), "");
    struct Case {
        std::vector<std::string> args;
        std::string script;
        std::string err;
    };
    const Case cases[] = {
        {{"--in.file", missing}, "", "ERROR: Failed to open the file: " + missing + ": No such file or directory.\n"},
        {{"--in.file", notDir}, "", "ERROR: Failed to open the file: " + notDir + ": Not a directory.\n"},
        {{}, "{\"include\": \"" + missing + "\"}",
         "ERROR: Failed to open the file: " + missing + ": No such file or directory.\n"},
        {{}, std::string(R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "sequence": [["udp.send", "file", ")") +
                 missing + "\"]]}",
         "ERROR: standard input: line 1: udp.send: Failed to open the file: " + missing +
             ": No such file or directory.\n"},
        {{"--out.script", notDir}, "", "ERROR: Failed to open the file: " + notDir + ": Not a directory.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--out.file");
        args.push_back(dir.file("o.pcap"));
        RunResult run = runVexal(dir, args, c.script);
        EXPECT_EQ(2, run.status);
        EXPECT_EQ(c.err, run.err);
    }
}

} // namespace
