// The thread pool changes when units run, never what they send: the capture
// of a script holds the same frames whatever the pool size, and the units of
// a script that pauses run, and reach the capture, during the pause. Judged
// by capinfos and tshark.
#include "prerequisite.h"
#include "vexal_engine.h"
#include "vexal_program_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <thread>

using namespace vexaltest;

namespace {

// Units of different sizes from distinct hosts, single ones and unit lists,
// with loops, so that pooled units interleave their frames.
std::string mixedScript()
{
    std::string script;
    for (int i = 0; i < 24; ++i) {
        const std::string host = "10.0." + std::to_string(i / 8) + "." + std::to_string(i % 8 + 1);
        const std::string payload(static_cast<size_t>(40 + i * 53 % 1300), static_cast<char>('a' + i % 26));
        script += R"({"client": ")" + host + R"(:40000", "server": "10.9.0.1:7000", "sequence": [)" +
                  R"(["for", [0, )" + std::to_string(1 + i % 5) + R"(], "", [["udp.send", ")" + payload +
                  R"("], ["udp.recv", "ack )" + std::to_string(i) + R"("]]]]})" + "\n";
    }
    script += "[";
    for (int i = 0; i < 6; ++i) {
        script += std::string(i > 0 ? "," : "") + R"({"client": "10.0.5.)" + std::to_string(i + 1) +
                  R"(:41000", "server": "10.9.0.2:7001", "sequence": [["udp.send", "list )" + std::to_string(i) +
                  R"("]]})";
    }
    script += "]\n";
    return script;
}

struct Capture {
    std::string frameCount;
    // Frames and bytes each host sent.
    std::map<std::string, std::pair<int, long>> perHost;
    // Every frame as tshark decodes it, sorted: pooled units interleave.
    // The IPv4 identification is left out: it comes from one counter of
    // the process, so it follows the order in which the units ran.
    std::vector<std::string> frames;
};

Capture readCapture(const ScratchDir& dir, const std::string& pcap)
{
    Capture capture;
    RunResult info = runCommand(dir, {"/usr/bin/capinfos", "-c", "-M", pcap}, "");
    EXPECT_EQ(0, info.status) << info.err;
    for (const std::string& line : splitLines(info.out)) {
        if (line.find("Number of packets") != std::string::npos)
            capture.frameCount = line.substr(line.find(':') + 1);
    }
    for (const std::string& frame : tsharkFields(dir, pcap, {"ip.src", "frame.len"})) {
        const size_t bar = frame.find('|');
        std::pair<int, long>& host = capture.perHost[frame.substr(0, bar)];
        ++host.first;
        host.second += std::stol(frame.substr(bar + 1));
    }
    capture.frames = tsharkFields(dir, pcap,
                                  {"frame.len", "ip.src", "ip.dst", "udp.srcport", "udp.dstport", "data.data"});
    std::sort(capture.frames.begin(), capture.frames.end());
    return capture;
}

TEST(VexalEnginePool, CaptureIsTheSameWhateverThePoolSize)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    ScratchDir dir;
    const std::string script = mixedScript();
    RunResult inlineRun = runVexal(dir, {"--out.file", dir.file("inline.pcap")}, script);
    ASSERT_EQ(0, inlineRun.status) << inlineRun.err;
    const Capture expected = readCapture(dir, dir.file("inline.pcap"));
    ASSERT_EQ(31u, expected.perHost.size());
    ASSERT_FALSE(expected.frames.empty());

    for (const char* pool : {"2", "4", "8"}) {
        const std::string pcap = dir.file(std::string("pool") + pool + ".pcap");
        RunResult run = runVexal(dir, {"--thread.pool", pool, "--out.file", pcap}, script);
        ASSERT_EQ(0, run.status) << run.err;
        const Capture pooled = readCapture(dir, pcap);
        EXPECT_EQ(expected.frameCount, pooled.frameCount) << "pool " << pool;
        EXPECT_EQ(expected.perHost, pooled.perHost) << "pool " << pool;
        EXPECT_EQ(expected.frames, pooled.frames) << "pool " << pool;
        EXPECT_TRUE(tsharkProblems(dir, pcap).empty()) << "pool " << pool;
    }
}

// Every unit sees the variables of its place in the script, whichever
// thread runs it: `global` sections change them between units, and a pool
// thread works on a copy of its own of the environment it last met.
TEST(VexalEnginePool, UnitsSeeTheVariablesOfTheirPlaceWhateverThePoolSize)
{
    std::string script;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        const std::string number = std::to_string(i);
        const std::string set = std::to_string(i - i % 3);
        if (i % 3 == 0)
            script += R"({"global": {"environment": {"V": "v)" + number + R"("}}})" + "\n";
        script += R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "environment": {"OWN": "${V}-)" + number +
                  R"("}, "sequence": [["sys.print", "$V $OWN $HOME"]]})" + "\n";
        expected.push_back("v" + set + " v" + set + "-" + number + " /root");
    }
    std::sort(expected.begin(), expected.end());
    for (const std::vector<std::string>& pool :
         {std::vector<std::string>{}, std::vector<std::string>{"--thread.pool", "2"},
          std::vector<std::string>{"--thread.pool", "4"}}) {
        SCOPED_TRACE(pool.empty() ? "inline" : "pool " + pool[1]);
        ScratchDir dir;
        std::vector<std::string> args = pool;
        args.insert(args.end(), {"--out.file", dir.file("o.pcap")});
        RunResult run = runVexal(dir, args, script, {"HOME=/root"});
        ASSERT_EQ(0, run.status) << run.err;
        std::vector<std::string> printed = splitLines(run.err);
        std::sort(printed.begin(), printed.end());
        EXPECT_EQ(expected, printed);
    }
}

// A unit followed by a pause of its input runs during the pause, pooled or
// not: neither the reading nor the pool holds it back for input that has
// not come yet, however short the unit.
TEST(VexalEnginePool, AUnitRunsWhileItsInputPauses)
{
    const std::string unit =
        R"({"client": "10.0.0.1:40000", "server": "10.9.0.1:7000", "sequence": [["udp.send", "early"]]})" "\n";
    for (uint32_t threads : {0u, 4u}) {
        SCOPED_TRACE(threads);
        ScratchDir dir;
        int fds[2];
        ASSERT_EQ(0, pipe2(fds, O_CLOEXEC));
        vexal::RunOptions options;
        options.threadCount = threads;
        options.inFiles.add(orrin::String(("/dev/fd/" + std::to_string(fds[0])).c_str()));
        options.outFile = orrin::String(dir.file("paused.pcap").c_str());
        options.hasOutFile = true;
        // The reader looks for a byte-order mark as it is set up.
        ASSERT_EQ(static_cast<ssize_t>(unit.size()), write(fds[1], unit.data(), unit.size()));
        vexal::Engine engine;
        engine.setup(options);
        close(fds[0]);
        std::exception_ptr failure;
        std::thread runner([&] {
            try {
                engine.run();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (engine.getFrameCount() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const uint64_t duringPause = engine.getFrameCount();
        close(fds[1]);
        runner.join();
        EXPECT_FALSE(failure);
        EXPECT_EQ(1u, duringPause);
    }
}

// The bytes vexal has written so far, from its capture file or from the
// pipe that is its standard output.
class CaptureSoFar {
public:
    CaptureSoFar(std::string file, int pipe) : file(std::move(file)), pipe(pipe) {}

    const std::string& read()
    {
        if (pipe < 0) {
            bytes = readFile(file);
            return bytes;
        }
        struct pollfd ready = {pipe, POLLIN, 0};
        char block[65536];
        while (poll(&ready, 1, 0) > 0) {
            const ssize_t n = ::read(pipe, block, sizeof block);
            if (n <= 0)
                break;
            bytes.append(block, static_cast<size_t>(n));
        }
        return bytes;
    }

    // Waits until the text shows up in the capture; false when it never
    // does (the deadline only keeps a broken build from hanging).
    bool waitFor(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (read().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    std::string file;
    int pipe;
    std::string bytes;
};

std::string hexOf(const std::string& text)
{
    std::string hex;
    for (unsigned char c : text) {
        const char* digits = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// A script that arrives through a pipe runs as it arrives, and its capture
// keeps up with it: every frame of a unit reaches the output before vexal
// waits for the next unit, inline or on the pool, into a file or into the
// pipe of its standard output, while the input stays open. The capture so
// far and the whole one are read by tshark and capinfos.
TEST(VexalEnginePool, ALiveScriptsFramesReachTheOutputWhileItsInputPauses)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    for (const char* threads : {"0", "4"}) {
        for (bool toPipe : {false, true}) {
            SCOPED_TRACE(std::string("--thread.pool ") + threads + (toPipe ? ", standard output" : ", file"));
            ScratchDir dir;
            int script[2];
            int output[2] = {-1, -1};
            ASSERT_EQ(0, pipe2(script, O_CLOEXEC));
            if (toPipe) {
                ASSERT_EQ(0, pipe2(output, O_CLOEXEC));
            }
            std::vector<std::string> args{"--thread.pool", threads};
            if (!toPipe)
                args.insert(args.end(), {"--out.file", dir.file("o.pcap")});
            BackgroundRun run(dir, args, script[0], output[1]);
            close(script[0]);
            if (toPipe)
                close(output[1]);
            CaptureSoFar capture(dir.file("o.pcap"), output[0]);
            std::vector<std::string> expected;
            for (int unit = 0; unit < 2; ++unit) {
                const std::string ask = "ask " + std::to_string(unit);
                const std::string reply = "reply " + std::to_string(unit);
                const std::string text = R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": [)"
                                         R"(["udp.send", ")" + ask + R"("], ["udp.recv", ")" + reply + R"("]]})" "\n";
                ASSERT_EQ(static_cast<ssize_t>(text.size()), write(script[1], text.data(), text.size()));
                ASSERT_TRUE(capture.waitFor(reply)) << run.err();
                expected.push_back(hexOf(ask));
                expected.push_back(hexOf(reply));
                writeFile(dir.file("so-far.pcap"), capture.read());
                EXPECT_EQ(expected, tsharkFields(dir, dir.file("so-far.pcap"), {"data.data"}));
            }
            close(script[1]);
            ASSERT_EQ(0, run.waitFor(60)) << run.err();
            writeFile(dir.file("whole.pcap"), capture.read());
            if (toPipe)
                close(output[0]);
            RunResult info = runCommand(dir, {"/usr/bin/capinfos", "-c", dir.file("whole.pcap")}, "");
            EXPECT_EQ(0, info.status) << info.err;
            EXPECT_NE(std::string::npos, info.out.find("Number of packets:   4")) << info.out;
            EXPECT_EQ(expected, tsharkFields(dir, dir.file("whole.pcap"), {"data.data"}));
            EXPECT_TRUE(tsharkProblems(dir, dir.file("whole.pcap")).empty());
        }
    }
}

} // namespace
