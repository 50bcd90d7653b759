// The operations outside the frame builder: printing in the locale's
// encoding and the capture clock.
#include "vexal_program_test_support.h"

#include "vexal_locale_text.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

using namespace vexaltest;

namespace {

const char* const UNIT = R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": )";

TEST(VexalUnitProcessorSystem, PrintGoesToTheNamedDeviceOneLineEach)
{
    ScratchDir dir;
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")},
                             std::string(UNIT) + R"([["sys.print", "hello"], ["sys.print", "out", "stdout"],
                                 {"op": "sys.print", "text": "err", "device": "stderr"},
                                 ["sys.print", ["a", "b"]]]})");
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("out\n", run.out);
    EXPECT_EQ("hello\nerr\nERROR: standard input: line 1: sys.print: String is required for string value.\n", run.err);
}

// Where a printed line goes: a full device, or a pipe whose reader has gone.
struct BrokenDevice {
    const char* name;
    bool pipe;
    const char* reason;
};
const BrokenDevice BROKEN_DEVICES[] = {
    {"full device", false, "No space left on device"},
    {"closed pipe", true, "Broken pipe"},
};

// A descriptor that fails every write as the device does; -1 on failure.
int openBrokenDevice(const BrokenDevice& device)
{
    if (!device.pipe)
        return open("/dev/full", O_WRONLY | O_CLOEXEC);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    close(ends[0]);
    return ends[1];
}

// Runs the script with one of standard output (fd 1) or standard error
// (fd 2) on the broken device; the other goes to a file of the scratch
// folder. Returns the exit status and what reached that file.
RunResult runWithBrokenDevice(const ScratchDir& dir, const std::vector<std::string>& args, int fd,
                              const BrokenDevice& device)
{
    const int broken = openBrokenDevice(device);
    const std::string otherPath = dir.file(fd == 1 ? "stderr.txt" : "stdout.txt");
    const int other = open(otherPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    RunResult result;
    if (broken < 0 || other < 0) {
        ADD_FAILURE() << "could not open the devices";
        return result;
    }
    {
        BackgroundRun run(dir, args, -1, fd == 1 ? broken : other, fd == 1 ? other : broken);
        close(broken);
        close(other);
        result.status = run.waitFor(60);
    }
    (fd == 1 ? result.err : result.out) = readFile(otherPath);
    return result;
}

// The frame before the print is in the capture, and nothing after it.
void expectOneFrameCapture(const ScratchDir& dir, const std::string& pcap)
{
    const RunResult info = runCommand(dir, {"/usr/bin/capinfos", "-M", "-c", pcap}, "");
    EXPECT_EQ(0, info.status) << info.err;
    EXPECT_NE(std::string::npos, info.out.find("Number of packets:   1")) << info.out;
}

// A unit that prints between two frames; print is the sys.print item.
std::string printingUnit(const std::string& print)
{
    return std::string(UNIT) + R"([["udp.send", "before"], )" + print + R"(, ["udp.send", "after"]]})";
}

// A line that cannot be written to standard output is lost output: the unit
// fails with the device and the system's reason, with and without the pool,
// and the capture written so far stays readable.
TEST(VexalUnitProcessorSystem, APrintToStdoutThatCannotBeWrittenFailsTheRun)
{
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    for (const BrokenDevice& device : BROKEN_DEVICES) {
        for (const char* pool : {"0", "4"}) {
            SCOPED_TRACE(std::string(device.name) + ", --thread.pool " + pool);
            ScratchDir dir;
            writeFile(dir.file("in.json"), printingUnit(R"(["sys.print", "a line", "stdout"])"));
            RunResult run = runWithBrokenDevice(dir,
                                                {"--in.file", dir.file("in.json"), "--out.file", dir.file("o.pcap"),
                                                 "--thread.pool", pool},
                                                1, device);
            EXPECT_EQ(2, run.status);
            EXPECT_EQ("ERROR: " + dir.file("in.json") + ": line 1: sys.print: stdout: " + device.reason + ".\n",
                      run.err);
            expectOneFrameCapture(dir, dir.file("o.pcap"));
        }
    }
}

// The same on standard error, the default device: the message cannot reach
// anyone, but the exit status still says that the run failed.
TEST(VexalUnitProcessorSystem, APrintToStderrThatCannotBeWrittenFailsTheRun)
{
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    for (const BrokenDevice& device : BROKEN_DEVICES) {
        for (const char* pool : {"0", "4"}) {
            SCOPED_TRACE(std::string(device.name) + ", --thread.pool " + pool);
            ScratchDir dir;
            writeFile(dir.file("in.json"), printingUnit(R"(["sys.print", "a line"])"));
            // The capture goes to standard output this time.
            RunResult run = runWithBrokenDevice(dir, {"--in.file", dir.file("in.json"), "--thread.pool", pool}, 2,
                                                device);
            EXPECT_EQ(2, run.status);
            writeFile(dir.file("o.pcap"), run.out);
            expectOneFrameCapture(dir, dir.file("o.pcap"));
        }
    }
}

TEST(VexalUnitProcessorSystem, PrintUsesTheEncodingOfTheLocale)
{
    REQUIRE_PROGRAM("/usr/bin/localedef");
    REQUIRE_PROGRAM("/usr/bin/iconv");
    ScratchDir dir;
    // A private EUC-JP locale, so the test needs no locale installed.
    RunResult made = runCommand(dir, {"/usr/bin/localedef", "-i", "ja_JP", "-f", "EUC-JP",
                                      dir.file("ja_JP.EUC-JP")}, "");
    if (made.status != 0)
        MISSING_PREREQUISITE() << "no ja_JP locale source: " << made.err;
    const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xEF\xBD\xB6\xEF\xBE\x85 ok";
    const std::string script = std::string(UNIT) + R"([["sys.print", ")" + text + R"(", "stdout"]]})";

    // glibc keeps the LOCPATH directory list of a locale for good,
    // which a leak-checking build of the program would report.
    writeFile(dir.file("lsan.supp"), "leak:__argz_add_sep\n");
    RunResult eucJp = runVexal(dir, {"--out.file", dir.file("o.pcap")}, script,
                               {"LOCPATH=" + dir.path, "LC_ALL=ja_JP.EUC-JP",
                                "LSAN_OPTIONS=suppressions=" + dir.file("lsan.supp")});
    EXPECT_EQ(0, eucJp.status) << eucJp.err;
    RunResult expected =
        runCommand(dir, {"/usr/bin/iconv", "-f", "UTF-8", "-t", "EUC-JP"}, text + "\n");
    EXPECT_EQ(expected.out, eucJp.out);
    EXPECT_NE(text + "\n", eucJp.out);

    RunResult utf8 = runVexal(dir, {"--out.file", dir.file("o.pcap")}, script, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(text + "\n", utf8.out);
    RunResult plain = runVexal(dir, {"--out.file", dir.file("o.pcap")}, script, {"LC_ALL=C"});
    EXPECT_EQ(text + "\n", plain.out);
}

TEST(VexalUnitProcessorSystem, LocaleCodesetNames)
{
    using vexal::LocaleText;
    EXPECT_EQ(LocaleText::ENCODING_EUC_JP, LocaleText::encodingOfCodeset("EUC-JP"));
    EXPECT_EQ(LocaleText::ENCODING_EUC_JP, LocaleText::encodingOfCodeset("eucJP"));
    EXPECT_EQ(LocaleText::ENCODING_UTF8, LocaleText::encodingOfCodeset("UTF-8"));
    EXPECT_EQ(LocaleText::ENCODING_UTF8, LocaleText::encodingOfCodeset("ANSI_X3.4-1968"));
    EXPECT_EQ(LocaleText::ENCODING_UTF8, LocaleText::encodingOfCodeset(nullptr));
    const orrin::String same("caf\xC3\xA9");
    EXPECT_TRUE(LocaleText::fromUtf8(same, LocaleText::ENCODING_UTF8) == same);
}

TEST(VexalUnitProcessorSystem, DriftMovesTheCaptureClockOnly)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap"), "--pcap.stime", "2022-01-01 00:00:00"},
                             std::string(UNIT) + R"([["udp.send", "a"], ["sys.time.drift", "0x1000"],
                                 {"op": "sys.time.sleep", "time": "010"}, ["udp.send", "b"],
                                 ["sys.time.drift", 3600000], ["udp.send", "c"]]})");
    ASSERT_EQ(0, run.status) << run.err;
    const std::vector<std::string> times = tsharkFields(dir, dir.file("o.pcap"), {"frame.time_epoch"});
    ASSERT_EQ(3u, times.size());
    const double first = std::stod(times[0]);
    EXPECT_NEAR(1640995200.0, first, 0.5);
    // 0x1000 ms of drift plus the 8 ms sleep (octal) and whatever the
    // program itself took; then an hour more.
    EXPECT_GE(std::stod(times[1]) - first, 4.104);
    EXPECT_LT(std::stod(times[1]) - first, 30.0);
    EXPECT_GE(std::stod(times[2]) - std::stod(times[1]), 3600.0);
}

} // namespace
