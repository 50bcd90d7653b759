/*
 * Runs real programs through ChildProcess and reads their piped output through
 * ChildProcessIstream, which merges the pipes added to it and reports the child's exit once the
 * output is done. The tests cover how a failing or signalled child is reported, building the
 * environment exactly or on top of ours, and splitting a command line without a shell. They also
 * cover exit code 127 for programs that cannot run, the working directory, inherited descriptors
 * and signal settings, feeding standard input, skipping output and several threads at once. Each
 * test first checks that the programs it needs are executable.
 */
#include "orrin_child_process.h"

#include "orrin_child_process_istream.h"
#include "orrin_environment_variables.h"
#include "orrin_exception.h"
#include "orrin_pointer_istream.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using orrin::ChildProcess;
using orrin::ChildProcessIstream;
using orrin::ChildProcessPtr;

// Generous guard against a hang; no test measures time with it.
constexpr uint32_t HANG_GUARD_MS = 20000;

// True when path exists and is executable by us, via access with X_OK.
bool tool(const char* path)
{
    return access(path, X_OK) == 0;
}

// Returns the message of the orrin::exception that f raises and stores its code when asked; when
// nothing is raised, the test fails and an empty string comes back.
std::string thrownMessage(const std::function<void()>& f, int32_t* code = nullptr)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        if (code != nullptr)
            *code = e.getCode();
        return e.what();
    }
    ADD_FAILURE() << "nothing was raised";
    return std::string();
}

// A child started with standard output and standard error piped and read
// to its end through a stream over both.
struct ChildRun {
    std::string output;
    ChildProcessPtr process;
};

// Starts the child with both outputs piped and reads the merged stream until read returns 0; with
// streamFlags 1 a failed child raises from read, and the exception goes to the caller.
ChildRun runToEnd(const char* cmdline, uint32_t streamFlags = 0, const orrin::StringParams* env = nullptr,
             uint32_t options = 0)
{
    ChildRun run;
    run.process = ChildProcessPtr::create();
    run.process->setOptions(options);
    if (env != nullptr)
        run.process->setEnvironment(*env);
    run.process->start(cmdline, ChildProcess::PIPE_STDOUT | ChildProcess::PIPE_STDERR);
    ChildProcessIstream stream(run.process, streamFlags);
    stream.addPipe(run.process->getStdoutPipe(), 1, orrin::smart_ptr<orrin::Ostream>());
    stream.addPipe(run.process->getStderrPipe(), 0, orrin::smart_ptr<orrin::Ostream>());
    uint8_t buffer[512];
    for (;;) {
        uint32_t n = stream.read(buffer, sizeof buffer);
        if (n == 0)
            break;
        run.output.append(reinterpret_cast<char*>(buffer), n);
    }
    // A read of 0 must mean the stream really reached its end.
    EXPECT_TRUE(stream.isEnd());
    return run;
}

// The NUL-separated entries of env -0, which stay apart even when a value
// holds a line feed.
std::vector<std::string> entries(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    // Text after the last NUL is dropped; env -0 ends every entry with one.
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        result.push_back(text.substr(start, end - start));
    return result;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

TEST(ChildProcess, FailingChildAlwaysRaisesItsExitCode)
{
    if (!tool("/bin/sh") || !tool("/bin/sleep"))
        MISSING_PREREQUISITE() << "no /bin/sh or /bin/sleep";
    // The pipes close before the exit is reported: briefly when the child
    // simply ends, for a while when it closes its outputs first. A stream
    // that gave up at the end of the output would miss the code.
    struct Case {
        const char* cmdline;
        int rounds;
    } cases[] = {
        {"/bin/sh -c \"echo o; echo e >&2; exit 3\"", 40},
        {"/bin/sh -c \"echo o; exec >&- 2>&-; /bin/sleep 0.2; exit 3\"", 2},
    };
    // The quick case runs 40 times because its race window is short; the one that sleeps 0.2 s
    // after closing its outputs needs only a few rounds.
    for (const Case& c : cases) {
        for (int round = 0; round < c.rounds; ++round) {
            int32_t code = 0;
            std::string message = thrownMessage([&] { runToEnd(c.cmdline, 1); }, &code);
            ASSERT_EQ(code, orrin::ErrorCode::CHILD_FAILED) << c.cmdline << " round " << round;
            // The message carries the exit code and the exact command line.
            EXPECT_EQ(message,
                      std::string("Child process exited with non-zero code: return = 3, cmdline=") + c.cmdline);
        }
    }
}

TEST(ChildProcess, FailingChildDeliversItsOutputBeforeTheError)
{
    if (!tool("/bin/sh"))
        MISSING_PREREQUISITE() << "no /bin/sh";
    // The child has exited before the first read: its output is still in
    // the pipe and must come out before the status is reported.
    ChildProcessPtr process = ChildProcessPtr::create();
    process->setOptions(0);
    process->start("/bin/sh -c \"printf partial; exit 3\"", ChildProcess::PIPE_STDOUT | ChildProcess::PIPE_STDERR);
    // Waiting first makes sure the child is gone before any read.
    ASSERT_TRUE(process->waitFor(HANG_GUARD_MS));
    ChildProcessIstream stream(process, ChildProcessIstream::FLAG_RAISE_ON_FAILURE);
    stream.addPipe(process->getStdoutPipe(), 1, orrin::smart_ptr<orrin::Ostream>());
    stream.addPipe(process->getStderrPipe(), 0, orrin::smart_ptr<orrin::Ostream>());
    std::string delivered;
    int32_t code = 0;
    std::string message = thrownMessage(
        [&] {
            uint8_t buffer[64];
            for (uint32_t n; (n = stream.read(buffer, sizeof buffer)) != 0;)
                delivered.append(reinterpret_cast<char*>(buffer), n);
        },
        &code);
    // The output comes out in full before read raises for exit code 3.
    EXPECT_EQ(delivered, "partial");
    EXPECT_EQ(code, orrin::ErrorCode::CHILD_FAILED);
    EXPECT_NE(message.find("return = 3,"), std::string::npos) << message;
    EXPECT_TRUE(stream.isEnd());
}

TEST(ChildProcess, WithoutTheFlagTheOutputIsReadToItsEnd)
{
    if (!tool("/bin/sh"))
        MISSING_PREREQUISITE() << "no /bin/sh";
    ChildRun run = runToEnd("/bin/sh -c \"echo o; echo e >&2; exit 3\"", 0);
    std::vector<std::string> got = lines(run.output);
    // Sorted, since the order of lines from two pipes is not fixed.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"e", "o"}));
    // Without the flag nothing is raised, yet the code stays available from the process.
    ASSERT_TRUE(run.process->waitFor(HANG_GUARD_MS));
    EXPECT_EQ(run.process->getExitCode(), 3u);
}

TEST(ChildProcess, SuccessfulChildEndsTheStreamQuietly)
{
    if (!tool("/bin/sh"))
        MISSING_PREREQUISITE() << "no /bin/sh";
    // Output on standard error alone and exit code 0: the flag raises nothing.
    ChildRun run = runToEnd("/bin/sh -c \"echo e >&2\"", 1);
    EXPECT_EQ(run.output, "e\n");
    EXPECT_EQ(run.process->getExitCode(), 0u);
}

TEST(ChildProcess, ChildKilledBySignalGets128PlusTheSignal)
{
    if (!tool("/bin/sleep"))
        MISSING_PREREQUISITE() << "no /bin/sleep";
    ChildProcess child;
    child.start("/bin/sleep 60", 0);
    // waitFor(0) returns at once; while the child runs, asking for its exit code raises
    // ILLEGAL_STATE.
    EXPECT_FALSE(child.waitFor(0));
    int32_t code = 0;
    EXPECT_EQ(thrownMessage([&] { child.getExitCode(); }, &code), "ChildProcess may still be running.");
    EXPECT_EQ(code, orrin::ErrorCode::ILLEGAL_STATE);
    ASSERT_EQ(kill(child.getPid(), SIGKILL), 0);
    ASSERT_TRUE(child.waitFor(HANG_GUARD_MS));
    EXPECT_TRUE(child.hasExited());
    // A child killed by signal 9 reports 128 + 9 = 137.
    EXPECT_EQ(child.getExitCode(), 128u + SIGKILL);
    EXPECT_TRUE(child.waitFor(0));
}

TEST(ChildProcess, StreamRaisesForAChildKilledBySignal)
{
    if (!tool("/bin/sh"))
        MISSING_PREREQUISITE() << "no /bin/sh";
    int32_t code = 0;
    // The shell kills itself after its output; the stream reports code 137 as it would any
    // non-zero exit.
    std::string message = thrownMessage([] { runToEnd("/bin/sh -c \"echo x; kill -9 $$\"", 1); }, &code);
    EXPECT_EQ(code, orrin::ErrorCode::CHILD_FAILED);
    EXPECT_NE(message.find("return = 137,"), std::string::npos) << message;
}

TEST(ChildProcess, EnvironmentIsExactlyTheGivenVariables)
{
    if (!tool("/usr/bin/env"))
        MISSING_PREREQUISITE() << "no /usr/bin/env";
    orrin::StringParams env;
    // The child sees only these three, including one with '=' in its value and one with an empty
    // value.
    env.put("ALPHA", "1");
    env.put("BETA", "x=y");
    env.put("EMPTY", "");
    ChildRun run = runToEnd("/usr/bin/env -0", 1, &env);
    EXPECT_EQ(entries(run.output), (std::vector<std::string>{"ALPHA=1", "BETA=x=y", "EMPTY="}));
}

TEST(ChildProcess, InheritedEnvironmentKeepsTheSetValues)
{
    if (!tool("/usr/bin/env"))
        MISSING_PREREQUISITE() << "no /usr/bin/env";
    // The first inherited variable gets a new value and one variable is new; the expected set is
    // our environment with that value swapped and the new variable added.
    orrin::StringParams parent = orrin::EnvironmentVariables().getVariables();
    ASSERT_FALSE(parent.empty());
    const orrin::String& overridden = parent.begin()->first;
    orrin::StringParams env;
    env.put(overridden, "set-value");
    env.put("ORRIN_ONLY_IN_CHILD", "1");
    ChildRun run = runToEnd("/usr/bin/env -0", 1, &env, ChildProcess::OPTION_INHERIT_ENVIRONMENT);
    std::set<std::string> got;
    for (const std::string& entry : entries(run.output))
        got.insert(entry);
    std::set<std::string> expected;
    for (const auto& entry : parent)
        expected.insert(std::string(entry.first.c_str()) + "=" + entry.second.c_str());
    expected.erase(std::string(overridden.c_str()) + "=" + parent.begin()->second.c_str());
    expected.insert(std::string(overridden.c_str()) + "=set-value");
    expected.insert("ORRIN_ONLY_IN_CHILD=1");
    EXPECT_EQ(got, expected);
}

TEST(ChildProcess, WithoutASetEnvironmentTheChildKeepsOurs)
{
    if (!tool("/usr/bin/env"))
        MISSING_PREREQUISITE() << "no /usr/bin/env";
    std::set<std::string> expected;
    // Without setEnvironment the child's variables must equal our environ.
    for (char** entry = environ; *entry != nullptr; ++entry)
        expected.insert(*entry);
    ChildRun run = runToEnd("/usr/bin/env -0", 1);
    std::vector<std::string> got = entries(run.output);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected);
}

TEST(ChildProcess, CommandLineIsSplitWithoutAShell)
{
    if (!tool("/usr/bin/printf"))
        MISSING_PREREQUISITE() << "no /usr/bin/printf";
    // Words split at spaces only: double quotes group, single quotes stay literal and split as
    // ordinary characters, and ;, $, backquotes and | reach printf unchanged; the \n reaches
    // printf as text for it to turn into a line feed.
    ChildRun run = runToEnd("/usr/bin/printf [%s]\\n a;b $HOME `id` \"c d\" 'e f' x|y", 1);
    EXPECT_EQ(lines(run.output),
              (std::vector<std::string>{"[a;b]", "[$HOME]", "[`id`]", "[c d]", "['e]", "[f']", "[x|y]"}));
}

TEST(ChildProcess, ProgramsThatCannotRunEndWith127)
{
    // A fresh empty directory serves as the working directory.
    char directory[] = "/tmp/orrin-child-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    // "env" names no file in the working directory; PATH is never searched.
    const char* cmdlines[] = {"", "   ", "env", "/nonexistent/program", "/tmp"};
    // An empty or blank command line, a missing path and a directory all start and then end with
    // 127 rather than raising.
    for (const char* cmdline : cmdlines) {
        ChildProcess child;
        child.setWorkingDirectory(directory);
        child.start(cmdline, 0);
        ASSERT_TRUE(child.waitFor(HANG_GUARD_MS)) << cmdline;
        EXPECT_EQ(child.getExitCode(), 127u) << "\"" << cmdline << "\"";
    }
    rmdir(directory);
}

TEST(ChildProcess, WorkingDirectory)
{
    if (!tool("/bin/pwd"))
        MISSING_PREREQUISITE() << "no /bin/pwd";
    char directory[] = "/tmp/orrin-child-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    ChildProcessPtr process = ChildProcessPtr::create();
    process->setWorkingDirectory(directory);
    process->start("/bin/pwd", ChildProcess::PIPE_STDOUT);
    ChildProcessIstream stream(process, 1);
    stream.addPipe(process->getStdoutPipe(), 1, orrin::smart_ptr<orrin::Ostream>());
    orrin::Bytes got = stream.readAll();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data()), got.length()), std::string(directory) + "\n");
    rmdir(directory);

    // A directory that cannot be entered is no place to run the program in.
    ChildProcess lost;
    // The directory was removed above, so it cannot be entered; start still returns and the child
    // ends with 127.
    lost.setWorkingDirectory(directory);
    lost.start("/bin/pwd", 0);
    ASSERT_TRUE(lost.waitFor(HANG_GUARD_MS));
    EXPECT_EQ(lost.getExitCode(), 127u);
}

// Replaces our standard input with a pipe that never ends while alive.
class OpenStandardInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both pipe ends stay open in the test process, so the read end never reaches end of
        // input; fd 0 is saved at 3 or above with close-on-exec and then replaced by the read end.
        ASSERT_EQ(pipe2(feed, O_CLOEXEC), 0);
        saved = fcntl(0, F_DUPFD_CLOEXEC, 3);
        ASSERT_GE(dup2(feed[0], 0), 0);
    }
    // Restores fd 0 from the saved copy, or closes it if none was made, then closes the spare
    // descriptors.
    void TearDown() override
    {
        if (saved >= 0)
            dup2(saved, 0);
        else
            close(0);
        close(saved);
        close(feed[0]);
        close(feed[1]);
    }
    int feed[2] = {-1, -1};
    int saved = -1;
};

TEST_F(OpenStandardInput, ChildReadsEndOfInputAtOnce)
{
    if (!tool("/bin/cat"))
        MISSING_PREREQUISITE() << "no /bin/cat";
    ChildProcess child;
    child.start("/bin/cat", ChildProcess::PIPE_STDOUT);
    // With our standard input shared, cat would wait for the feed forever.
    bool exited = child.waitFor(HANG_GUARD_MS);
    // Kill on timeout so no cat process is left behind before the failure is reported.
    if (!exited)
        kill(child.getPid(), SIGKILL);
    ASSERT_TRUE(exited);
    EXPECT_EQ(child.getExitCode(), 0u);
}

TEST(ChildProcess, ChildInheritsOnlyItsStandardStreams)
{
    if (!tool("/bin/ls"))
        MISSING_PREREQUISITE() << "no /bin/ls";
    // A descriptor opened without close-on-exec, as other code may do.
    int stray = open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    // stray is open during the run but must not appear in the child's descriptor list.
    ChildRun run = runToEnd("/bin/ls -1 /proc/self/fd", 1);
    close(stray);
    // 3 is the directory ls itself opens to list.
    EXPECT_EQ(lines(run.output), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(ChildProcess, ChildGetsTheDefaultSigpipe)
{
    if (!tool("/bin/sh") || !tool("/usr/bin/yes") || !tool("/usr/bin/head"))
        MISSING_PREREQUISITE() << "no sh, yes or head";
    // With SIGPIPE still ignored, yes would complain about a broken pipe.
    ChildRun run = runToEnd("/bin/sh -c \"/usr/bin/yes | /usr/bin/head -c 2\"", 1);
    // yes runs until head exits and is then killed by SIGPIPE; standard error is piped too, so a
    // complaint would show up in the output.
    EXPECT_EQ(run.output, "y\n");
}

TEST(ChildProcess, MergedStandardError)
{
    if (!tool("/bin/sh"))
        MISSING_PREREQUISITE() << "no /bin/sh";
    ChildProcessPtr process = ChildProcessPtr::create();
    process->setOptions(ChildProcess::OPTION_MERGE_STDERR);
    process->start("/bin/sh -c \"echo o1; echo e >&2; echo o2\"",
                   ChildProcess::PIPE_STDOUT | ChildProcess::PIPE_STDERR);
    // With merging, both pipe getters return the same handle, so one addPipe reads both streams in
    // the order they were written.
    EXPECT_EQ(process->getStdoutPipe().getHandleParams(), process->getStderrPipe().getHandleParams());
    ChildProcessIstream stream(process, 1);
    stream.addPipe(process->getStdoutPipe(), 1, orrin::smart_ptr<orrin::Ostream>());
    orrin::Bytes got = stream.readAll();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data()), got.length()), "o1\ne\no2\n");
}

TEST(ChildProcess, MissingPipesAreReported)
{
    if (!tool("/bin/true"))
        MISSING_PREREQUISITE() << "no /bin/true";
    ChildProcess child;
    // Only standard output is piped, so asking for the other pipes raises NOT_FOUND.
    child.start("/bin/true", ChildProcess::PIPE_STDOUT);
    int32_t code = 0;
    EXPECT_EQ(thrownMessage([&] { child.getStderrPipe(); }, &code), "Stderr pipe is not found.");
    EXPECT_EQ(code, orrin::ErrorCode::NOT_FOUND);
    EXPECT_EQ(thrownMessage([&] { child.getStdinPipe(); }, &code), "Stdin pipe is not found.");
    // The same object can be started again with a different pipe set.
    child.start("/bin/true", ChildProcess::PIPE_STDERR);
    EXPECT_EQ(thrownMessage([&] { child.getStdoutPipe(); }, &code), "Stdout pipe is not found.");
    EXPECT_EQ(code, orrin::ErrorCode::NOT_FOUND);
    ASSERT_TRUE(child.waitFor(HANG_GUARD_MS));
    EXPECT_EQ(child.getExitCode(), 0u);

    ChildProcess never;
    EXPECT_FALSE(never.hasExited());
    // A process never started raises from waitFor, and a stream requires a process.
    EXPECT_EQ(thrownMessage([&] { never.waitFor(0); }, &code), "ChildProcess has not been started.");
    EXPECT_EQ(thrownMessage([&] { ChildProcessIstream(ChildProcessPtr(), 1); }, &code), "child process is required.");
    EXPECT_EQ(code, orrin::ErrorCode::ARGUMENT_REQUIRED);
}

TEST(ChildProcess, InputSourceIsFedToTheChild)
{
    if (!tool("/bin/cat"))
        MISSING_PREREQUISITE() << "no /bin/cat";
    // Far more than a pipe holds, so feeding and reading must interleave.
    std::string input;
    // Builds over 300000 bytes of numbered lines.
    for (int i = 0; input.size() < 300000; ++i)
        input += "line " + std::to_string(i) + "\n";
    ChildProcessPtr process = ChildProcessPtr::create();
    process->start("/bin/cat", ChildProcess::PIPE_STDIN | ChildProcess::PIPE_STDOUT);
    ChildProcessIstream stream(process, 1);
    stream.addPipe(process->getStdoutPipe(), 1, orrin::smart_ptr<orrin::Ostream>());
    // The stream writes this input to the child's standard input while it reads the output.
    stream.setInputSource(process->getStdinPipe(),
                          orrin::smart_ptr<orrin::PointerIstream>::create(orrin::cbytes(
                              reinterpret_cast<const uint8_t*>(input.data()), static_cast<uint32_t>(input.size()))));
    std::string output;
    uint8_t buffer[1000];
    for (uint32_t n; (n = stream.read(buffer, sizeof buffer)) != 0;)
        output.append(reinterpret_cast<char*>(buffer), n);
    EXPECT_EQ(output.size(), input.size());
    EXPECT_TRUE(output == input);
    // After the end, skip drops nothing and returns 0.
    EXPECT_EQ(stream.skip(10), 0u);
}

TEST(ChildProcess, SkipDropsOutput)
{
    if (!tool("/usr/bin/printf"))
        MISSING_PREREQUISITE() << "no /usr/bin/printf";
    ChildProcessPtr process = ChildProcessPtr::create();
    process->start("/usr/bin/printf abcdef", ChildProcess::PIPE_STDOUT);
    ChildProcessIstream stream(process, 1);
    stream.addPipe(process->getStdoutPipe(), 1, orrin::smart_ptr<orrin::Ostream>());
    uint32_t skipped = 0;
    // skip may return fewer bytes than asked, so it is called until two are dropped.
    while (skipped < 2)
        skipped += stream.skip(2 - skipped);
    orrin::Bytes rest = stream.readAll();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest.data()), rest.length()), "cdef");
}

TEST(ChildProcess, EnvironmentBlockIsOneAllocation)
{
    orrin::StringParams vars;
    vars.put("B", "2");
    vars.put("A", "x=1");
    // createEnvp returns one malloc block holding a null-ended pointer array followed by the
    // NAME=value texts, so a single free releases it; here A comes before B although B was put
    // first.
    char** block = ChildProcess::createEnvp(vars);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block[0], "A=x=1");
    EXPECT_STREQ(block[1], "B=2");
    EXPECT_EQ(block[2], nullptr);
    // The texts follow the pointer array inside the same block.
    EXPECT_EQ(block[0], reinterpret_cast<char*>(block + 3));
    // "A=x=1" takes 5 characters plus its NUL, so the next text starts 6 bytes on.
    EXPECT_EQ(block[1], block[0] + 6);
    free(block);

    // With no variables the block holds only the terminating null pointer.
    char** empty = ChildProcess::createEnvp(orrin::StringParams());
    EXPECT_EQ(empty[0], nullptr);
    free(empty);
}

TEST(ChildProcessConcurrent, ThreadsRunChildrenSideBySide)
{
    if (!tool("/bin/sh"))
        MISSING_PREREQUISITE() << "no /bin/sh";
    std::vector<std::thread> threads;
    std::vector<std::string> failures(6);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &failures]() {
            for (int round = 0; round < 5; ++round) {
                // Every thread and round uses a distinct code from 0 to 54, so output or a status
                // delivered to the wrong process would show.
                int expected = t * 10 + round;
                std::string cmdline = "/bin/sh -c \"echo " + std::to_string(expected) + "; exit " +
                                      std::to_string(expected) + "\"";
                ChildProcessPtr process = ChildProcessPtr::create();
                process->start(cmdline.c_str(), ChildProcess::PIPE_STDOUT);
                ChildProcessIstream stream(process, 0);
                stream.addPipe(process->getStdoutPipe(), 1, orrin::smart_ptr<orrin::Ostream>());
                orrin::Bytes out = stream.readAll();
                std::string text(reinterpret_cast<const char*>(out.data()), out.length());
                // Only the last failure per thread is kept; failures are gathered and checked
                // after joining.
                if (text != std::to_string(expected) + "\n")
                    failures[t] = "output " + text;
                else if (!process->waitFor(HANG_GUARD_MS))
                    failures[t] = "no exit";
                else if (process->getExitCode() != static_cast<uint32_t>(expected))
                    failures[t] = "code " + std::to_string(process->getExitCode());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");
}

} // namespace
