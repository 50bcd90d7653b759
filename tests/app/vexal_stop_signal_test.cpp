// A run stopped by SIGINT, SIGTERM or SIGHUP ends on a frame boundary with
// every output closed normally, judged by capinfos, tshark and gzip.
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>

using namespace vexaltest;

namespace {

const char* const ENDLESS_UNIT =
    R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": [["loop", [)"
    R"(["udp.send", "hello"], ["tcp.send", "request"], ["tcp.recv", "answer"]]]]})";

// Waits until the file holds at least one byte: the capture has received
// frames and the run is in full swing.
bool waitForData(const std::string& path, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    struct stat info {};
    while (stat(path.c_str(), &info) != 0 || info.st_size == 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Waits until set-up has made the capture file: from then on the stop
// signals are handled (a loaded machine can take longer than any fixed
// pause to get there).
bool waitForSetUp(const std::string& path, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    struct stat info {};
    while (stat(path.c_str(), &info) != 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The frames capinfos counts in a capture it reads to the end without
// complaint, or -1.
long capinfosCount(const ScratchDir& dir, const std::string& pcap)
{
    RunResult run = runCommand(dir, {"/usr/bin/capinfos", "-M", "-c", pcap}, "");
    std::smatch match;
    if (run.status != 0 || !std::regex_search(run.out, match, std::regex("Number of packets:\\s*(\\d+)")))
        return -1;
    return std::stol(match[1]);
}

// The frame count of the one line vexal prints when stopped, or -1.
long interruptedCount(const std::string& err, const char* signalName)
{
    std::smatch match;
    const std::regex line(std::string("Interrupted by ") + signalName + ": (\\d+) frames? written\\.\n");
    return std::regex_match(err, match, line) ? std::stol(match[1]) : -1;
}

struct StopCase {
    int signal;
    const char* name;
    std::vector<std::string> options;
    bool gzip;
    // Wait for data before the signal; a paced run gets a fixed pause.
    bool waitForData;
};

void expectCleanStop(const StopCase& c)
{
    ScratchDir dir;
    writeFile(dir.file("in.json"), ENDLESS_UNIT);
    std::vector<std::string> args{"--in.file", dir.file("in.json"), "--out.file", dir.file("o.pcap"),
                                  "--out.script", dir.file("copy.json")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    BackgroundRun run(dir, args);
    if (c.waitForData) {
        ASSERT_TRUE(waitForData(dir.file("o.pcap"), 60)) << run.err();
    } else {
        ASSERT_TRUE(waitForSetUp(dir.file("o.pcap"), 60)) << run.err();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    run.signal(c.signal);
    // Generous: a stop that waited out a throttle or a sleep would take
    // minutes.
    ASSERT_EQ(128 + c.signal, run.waitFor(30)) << c.name << ": " << run.err();

    const long written = interruptedCount(run.err(), c.name);
    ASSERT_GE(written, 0) << run.err();
    EXPECT_EQ(written, capinfosCount(dir, dir.file("o.pcap"))) << c.name;
    EXPECT_TRUE(tsharkProblems(dir, dir.file("o.pcap")).empty()) << c.name;
    if (c.gzip) {
        EXPECT_EQ(0, runCommand(dir, {"/bin/gzip", "-t", dir.file("o.pcap")}, "").status) << c.name;
    }
    // The script copy is closed too: the whole value, as JSON.
    EXPECT_EQ(0, runCommand(dir, {"/usr/bin/python3", "-c", "import json,sys; json.load(open(sys.argv[1]))",
                                  dir.file("copy.json")}, "")
                     .status)
        << c.name << ": " << readFile(dir.file("copy.json"));
}

TEST(VexalStopSignal, EachStopSignalLeavesAWholeCapture)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    REQUIRE_PROGRAM("/usr/bin/python3");
    const StopCase cases[] = {
        {SIGINT, "SIGINT", {}, false, true},
        {SIGTERM, "SIGTERM", {"--pcap.compression", "6"}, true, true},
        {SIGHUP, "SIGHUP", {"--thread.pool", "3"}, false, true},
        {SIGINT, "SIGINT", {"--thread.pool", "3", "--pcap.compression", "1"}, true, true},
        {SIGTERM, "SIGTERM", {"--line.speed", "4000000"}, false, true},
        // One byte a second: the first frame is followed by a wait of a
        // minute, which the stop cuts short.
        {SIGHUP, "SIGHUP", {"--line.speed", "8", "--pcap.compression", "9"}, true, false},
    };
    for (const StopCase& c : cases)
        expectCleanStop(c);
}

TEST(VexalStopSignal, SleepsAndEmptyLoopsStopToo)
{
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    const char* const scripts[] = {
        R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": [["loop", [)"
        R"(["udp.send", "x"], ["sys.time.sleep", 600000]]]]})",
        R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": [["loop", []]]})",
        R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "controls": {"response-interval": 600000},)"
        R"( "sequence": [["loop", [["tcp.send", "x"]]]]})",
    };
    for (const char* script : scripts) {
        ScratchDir dir;
        writeFile(dir.file("in.json"), script);
        BackgroundRun run(dir, {"--in.file", dir.file("in.json"), "--out.file", dir.file("o.pcap")});
        ASSERT_TRUE(waitForSetUp(dir.file("o.pcap"), 60)) << run.err();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        run.signal(SIGINT);
        ASSERT_EQ(128 + SIGINT, run.waitFor(30)) << script << ": " << run.err();
        const long written = interruptedCount(run.err(), "SIGINT");
        ASSERT_GE(written, 0) << run.err();
        EXPECT_EQ(written, capinfosCount(dir, dir.file("o.pcap"))) << script;
    }
}

// A stop that comes while a TLS operation writes ends the unit as it ends a
// TCP operation: standard error holds the interruption line alone, without
// an error of the TLS call that was writing, also when the units run on the
// pool and each prints its own errors.
TEST(VexalStopSignal, AStopDuringTlsPrintsOnlyTheInterruption)
{
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    const std::string tlsUnit =
        R"({"client": "10.0.0.1", "server": "10.0.0.2:443", "sequence": [["loop", [)"
        R"(["ssl.send", "hello"], ["ssl.recv", "answer"], ["ssl.shutdown"], ["tcp.shutdown"]]]]})";
    for (const char* threads : {"1", "3"}) {
        SCOPED_TRACE(threads);
        ScratchDir dir;
        std::string script;
        for (int i = 0; i < std::stoi(threads); ++i)
            script += tlsUnit + "\n";
        writeFile(dir.file("in.json"), script);
        BackgroundRun run(
            dir, {"--in.file", dir.file("in.json"), "--out.file", dir.file("o.pcap"), "--thread.pool", threads});
        ASSERT_TRUE(waitForData(dir.file("o.pcap"), 60)) << run.err();
        run.signal(SIGINT);
        ASSERT_EQ(128 + SIGINT, run.waitFor(30)) << run.err();
        const long written = interruptedCount(run.err(), "SIGINT");
        ASSERT_GE(written, 0) << run.err();
        EXPECT_EQ(written, capinfosCount(dir, dir.file("o.pcap")));
    }
}

TEST(VexalStopSignal, ASecondSignalEndsAStuckRunAtOnce)
{
    ScratchDir dir;
    writeFile(dir.file("in.json"), ENDLESS_UNIT);
    // A reader that never reads: vexal's writes block once the pipe is
    // full, so the first signal cannot be honoured.
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    BackgroundRun run(dir, {"--in.file", dir.file("in.json"), "--out.file", fifo});
    // Wait until the pipe is full (a slow build may need longer than a fixed pause).
    const int capacity = fcntl(reader, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    int queued = 0;
    for (int i = 0; i < 3000 && queued < capacity; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(0, ioctl(reader, FIONREAD, &queued));
    }
    ASSERT_EQ(capacity, queued) << "the pipe never filled: " << run.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.signal(SIGTERM);
    EXPECT_EQ(-1, run.waitFor(0.5)) << "blocked in a write, the run cannot end: " << run.err();
    run.signal(SIGINT);
    EXPECT_EQ(128 + SIGINT, run.waitFor(30));
    EXPECT_EQ("Stopped at once by a second signal; the outputs were not closed.\n", run.err());
    close(reader);
}

} // namespace
