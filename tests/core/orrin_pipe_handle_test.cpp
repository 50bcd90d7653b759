/*
 * Exercises PipeHandle, which wraps either an anonymous pipe pair from createPipe or a named FIFO
 * from openNamedPipe. Copies of a handle share one HandleParams, so closing any copy closes the
 * end for all of them. Reads and writes come in a plain form and an Ex form that takes a wait in
 * milliseconds, where NO_TIMEOUT means no limit. A named end stays connecting until
 * waitForConnecting, which throws, or waitForConnectingCalmly, which returns a pointer or null,
 * completes the connection. The tests cover end-of-input and broken-pipe reporting, zero-wait
 * writes, descriptors above 1024, signals during waits, and when a FIFO's path is removed.
 */
#include "orrin_exception.h"
#include "orrin_pipe_handle.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using orrin::PipeHandle;

// Creates a private directory under /tmp from the mkdtemp pattern and removes it with all its
// contents on destruction.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/orrin_pipe_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf " + path).c_str()); }
    std::string file(const char* name) const { return path + "/" + name; }
    std::string path;
};

// Runs f and returns the message of the orrin::exception it throws, storing the code if asked.
// "(nothing thrown)" marks a call that did not throw.
std::string thrownMessage(const std::function<void()>& f, int32_t* code = nullptr)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        if (code != nullptr)
            *code = e.getCode();
        return e.what();
    }
    return "(nothing thrown)";
}

// Views a string literal as bytes for read and write.
const uint8_t* U(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

TEST(PipeHandle, AnonymousPairReadsWritesAndSeesTheEnd)
{
    auto ends = PipeHandle::createPipe();
    PipeHandle& reader = ends.first;
    PipeHandle& writer = ends.second;
    EXPECT_TRUE(reader.isConnected());
    EXPECT_TRUE(reader.isInputOpen());
    EXPECT_FALSE(reader.isConnecting());
    EXPECT_TRUE(writer.isOutputOpen());
    for (PipeHandle* end : {&reader, &writer}) {
        int fd = end->getHandleParams()->getDescriptor();
        ASSERT_GE(fd, 0);
        // Both descriptors are close-on-exec, so a child does not inherit them by default.
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    }

    uint8_t buf[16];
    EXPECT_FALSE(reader.readable());
    // With no data and a zero wait, readEx returns 0 yet input stays open, so 0 from a timed read
    // does not mean end of input.
    EXPECT_EQ(reader.readEx(buf, 16, 0), 0u);
    EXPECT_TRUE(reader.isInputOpen());
    EXPECT_EQ(writer.write(U("hello"), 5), 5u);
    EXPECT_TRUE(reader.readable());
    EXPECT_EQ(reader.read(buf, 16), 5u);
    writer.flush();
    writer.close();
    EXPECT_FALSE(writer.isConnected());
    // After the writer closes, the reader is readable because end of input is pending. Reading
    // returns 0 and marks input closed while the handle stays connected.
    EXPECT_TRUE(reader.readable());
    EXPECT_EQ(reader.read(buf, 16), 0u);
    EXPECT_FALSE(reader.isInputOpen());
    EXPECT_TRUE(reader.isConnected());
}

TEST(PipeHandle, WriteToAGoneReaderReportsTheBreakWithoutRaising)
{
    auto ends = PipeHandle::createPipe();
    ends.first.close();
    // Writing with no reader returns 0 instead of throwing and marks output closed while the
    // handle stays connected.
    EXPECT_EQ(ends.second.write(U("data"), 4), 0u);
    EXPECT_FALSE(ends.second.isOutputOpen());
    EXPECT_TRUE(ends.second.isConnected());
    EXPECT_EQ(ends.second.writeEx(U("data"), 4, 0), 0u);

    // A reader that goes after part of a large write: the count written
    // before the break comes back.
    auto pair = PipeHandle::createPipe();
    // The thread holds its own copy of the read end. Closing that copy after at least 100000 bytes
    // closes the shared end and breaks the writer partway through.
    std::thread drain([reader = pair.first]() mutable {
        uint8_t buf[1000];
        uint32_t total = 0;
        while (total < 100000)
            total += reader.read(buf, sizeof(buf));
        reader.close();
    });
    std::string big(4 << 20, 'x');
    // 4 MiB is far more than the drain takes, so write returns only the bytes accepted before the
    // break: at least 100000 and less than the whole.
    uint32_t written = pair.second.write(U(big.data()), static_cast<uint32_t>(big.size()));
    drain.join();
    EXPECT_GE(written, 100000u);
    EXPECT_LT(written, big.size());
    EXPECT_FALSE(pair.second.isOutputOpen());
}

// A write after a zero wait must not block on a pipe nobody drains.
TEST(PipeHandle, WriteExNeverBlocksBeyondItsWait)
{
    auto ends = PipeHandle::createPipe();
    std::string big(1 << 20, 'w');
    uint32_t total = 0;
    for (int i = 0; i < 1000; ++i) {
        // With a zero wait each call accepts at most PIPE_BUF bytes. A call returns 0 once the
        // undrained pipe is full, which ends the loop well before 1000 rounds.
        uint32_t n = ends.second.writeEx(U(big.data()), static_cast<uint32_t>(big.size()), 0);
        if (n == 0)
            break;
        EXPECT_LE(n, static_cast<uint32_t>(PIPE_BUF));
        total += n;
    }
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, big.size());
    EXPECT_TRUE(ends.second.isOutputOpen());
}

TEST(PipeHandle, CopiesShareOneEndAndCloseReachesAll)
{
    auto ends = PipeHandle::createPipe();
    PipeHandle copy(ends.first);
    PipeHandle assigned;
    // Self-assignment must leave the handle intact; all three handles share the same HandleParams.
    assigned = copy;
    assigned = assigned;
    EXPECT_EQ(copy.getHandleParams(), ends.first.getHandleParams());
    ends.first.close();
    EXPECT_FALSE(copy.isConnected());
    EXPECT_FALSE(assigned.isInputOpen());
    int32_t code = 0;
    // The closed original throws ILLEGAL_STATE from getHandleParams, while the copies report not
    // being connected on read, write and flush.
    EXPECT_EQ(thrownMessage([&] { ends.first.getHandleParams(); }, &code), "Pipe has not been opened.");
    EXPECT_EQ(code, orrin::ErrorCode::ILLEGAL_STATE);
    uint8_t b;
    EXPECT_EQ(thrownMessage([&] { copy.read(&b, 1); }), "Pipe has not been connected yet.");
    EXPECT_EQ(thrownMessage([&] { copy.write(&b, 1); }), "Pipe has not been connected yet.");
    EXPECT_EQ(thrownMessage([&] { copy.flush(); }), "Pipe has not been connected yet.");
    PipeHandle empty;
    EXPECT_FALSE(empty.readable());
    EXPECT_FALSE(empty.isConnected());
}

TEST(PipeHandle, ArgumentChecks)
{
    auto ends = PipeHandle::createPipe();
    // A null buffer is allowed only with length 0.
    EXPECT_EQ(ends.first.read(nullptr, 0), 0u);
    EXPECT_THROW(ends.first.read(nullptr, 1), orrin::exception);
    EXPECT_THROW(ends.second.write(nullptr, 1), orrin::exception);
    EXPECT_THROW(ends.second.writeEx(nullptr, 1, 0), orrin::exception);
    EXPECT_THROW(PipeHandle::HandleParams::create(nullptr, nullptr), orrin::exception);
    // An anonymous pipe is connected from the start, so waiting for it to connect is an error.
    EXPECT_EQ(thrownMessage([&] { ends.first.waitForConnecting(0); }), "Pipe has already been connected.");
}

// Data from a shell pipeline arrives through a pipe the child inherited.
TEST(PipeHandle, ReadsAShellPipeline)
{
    auto ends = PipeHandle::createPipe();
    int fd = ends.second.getHandleParams()->getDescriptor();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // dup2 does not carry close-on-exec to descriptor 1, so the shell writes into the pipe
        // even though the original write end is close-on-exec.
        dup2(fd, 1);
        execl("/bin/sh", "sh", "-c", "seq 1 20000 | tr -d '\\n' | head -c 50000", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's write end must be closed, or the read loop would never see end of input after
    // the child exits.
    ends.second.close();
    std::string got;
    uint8_t buf[777];
    for (;;) {
        uint32_t n = ends.first.readEx(buf, sizeof(buf), PipeHandle::NO_TIMEOUT);
        if (n == 0)
            break;
        got.append(reinterpret_cast<char*>(buf), n);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::string expected;
    // The expected text is the numbers from 1 upward written back to back and cut to 50000 bytes,
    // as head -c does.
    for (int i = 1; i <= 20000 && expected.size() < 50000; ++i)
        expected += std::to_string(i);
    expected.resize(50000);
    EXPECT_EQ(got, expected);
}

// Waits work on descriptors that select could not watch.
TEST(PipeHandle, WaitsOnDescriptorsAbove1024)
{
    REQUIRE_DESCRIPTORS(1200);
    auto ends = PipeHandle::createPipe();
    TempDir dir;
    const std::string path = dir.file("high");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Occupy descriptors until the FIFO's own lands above 1024.
    std::vector<int> fillers;
    int base = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // 1100 duplicates of /dev/null fill the low descriptors so that the FIFO opened next gets a
    // number above 1024, beyond what select can watch.
    for (int i = 0; i < 1100; ++i)
        fillers.push_back(fcntl(base, F_DUPFD_CLOEXEC, 0));
    PipeHandle reader = PipeHandle::openNamedPipe(path.c_str(), PipeHandle::HandleParams::READ_END, 0);
    EXPECT_TRUE(reader.waitForConnecting(1000));
    int fd = reader.getHandleParams()->getDescriptor();
    // The fillers are closed once the reader is open; its descriptor keeps its number.
    for (int f : fillers)
        ::close(f);
    ::close(base);
    EXPECT_GT(fd, 1024);
    uint8_t buf[4];
    EXPECT_FALSE(reader.readable());
    // With no writer yet, a 10 ms wait passes with nothing read.
    EXPECT_EQ(reader.readEx(buf, 4, 10), 0u);
    int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "abc", 3), 3);
    EXPECT_EQ(reader.readEx(buf, 4, 1000), 3u);
    ::close(writer);
}

void onSignal(int) {}

// A signal that interrupts a wait must not cut it short.
TEST(PipeHandle, SignalsDoNotShortenAWait)
{
    // The handler is installed without SA_RESTART, so each SIGUSR1 makes a blocked system call
    // fail with EINTR.
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = &onSignal;
    sigaction(SIGUSR1, &action, &previous);
    auto ends = PipeHandle::createPipe();
    pthread_t waiter = pthread_self();
    std::thread helper([&] {
        for (int i = 0; i < 5; ++i) {
            usleep(20000);
            // Five signals arrive at 20 ms intervals before the data does. readEx must keep
            // waiting and return the 4 late bytes, not 0.
            pthread_kill(waiter, SIGUSR1);
        }
        ends.second.write(U("late"), 4);
    });
    uint8_t buf[8];
    uint32_t n = ends.first.readEx(buf, 8, 60000);
    helper.join();
    // The previous disposition is restored once the helper is done.
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(n, 4u);
}

TEST(PipeHandle, NamedReadEndReadsWhatAShellWrites)
{
    TempDir dir;
    const std::string path = dir.file("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    PipeHandle reader = PipeHandle::openNamedPipe(path.c_str(), PipeHandle::HandleParams::READ_END, 0);
    EXPECT_TRUE(reader.isConnecting());
    // Connecting the read end returns true here before the shell writer exists.
    EXPECT_TRUE(reader.waitForConnecting(PipeHandle::NO_TIMEOUT));
    std::thread shell([path] { std::system(("printf 'from the shell' > " + path).c_str()); });
    // Until the writer has opened its end, a plain read would see the end
    // of input; the first read therefore waits for data.
    std::string got;
    uint8_t buf[64];
    uint32_t n = reader.readEx(buf, sizeof(buf), 60000);
    got.append(reinterpret_cast<char*>(buf), n);
    // Plain reads continue until one returns 0, which happens once the shell's printf closes the
    // FIFO.
    while ((n = reader.read(buf, sizeof(buf))) > 0)
        got.append(reinterpret_cast<char*>(buf), n);
    shell.join();
    EXPECT_EQ(got, "from the shell");
}

// A write end retries until a reader appears, then may unlink the FIFO at
// once: the reader keeps its open end.
TEST(PipeHandle, NamedWriteEndWaitsForAReaderAndUnlinksEarly)
{
    TempDir dir;
    const std::string path = dir.file("fifo");
    const std::string out = dir.file("out");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    PipeHandle writer = PipeHandle::openNamedPipe(path.c_str(), PipeHandle::HandleParams::WRITE_END,
                                                  PipeHandle::HandleParams::UNLINK_EARLY);
    std::thread shell([path, out] { std::system(("cat " + path + " > " + out).c_str()); });
    // The write end keeps retrying until cat opens the FIFO for reading. With UNLINK_EARLY the
    // path is already gone once connected, as stat shows.
    const bool* connected = writer.waitForConnectingCalmly(PipeHandle::NO_TIMEOUT);
    ASSERT_NE(connected, nullptr);
    EXPECT_TRUE(*connected);
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0);
    EXPECT_EQ(writer.write(U("from orrin"), 10), 10u);
    // Closing gives cat its end of input so the shell thread can finish.
    writer.close();
    shell.join();
    // cmp confirms that the file cat wrote holds exactly the bytes sent.
    EXPECT_EQ(std::system(("printf 'from orrin' | cmp -s - " + out).c_str()), 0);
}

TEST(PipeHandle, NamedWriterWithoutAReaderTimesOut)
{
    TempDir dir;
    const std::string path = dir.file("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    PipeHandle writer = PipeHandle::openNamedPipe(path.c_str(), PipeHandle::HandleParams::WRITE_END, 0);
    // With no reader, the calm form returns null on timeout and the handle stays connecting. The
    // raising form then throws ILLEGAL_STATE with an empty message.
    EXPECT_EQ(writer.waitForConnectingCalmly(250), nullptr);
    EXPECT_TRUE(writer.isConnecting());
    int32_t code = 0;
    EXPECT_EQ(thrownMessage([&] { writer.waitForConnecting(150); }, &code), "");
    EXPECT_EQ(code, orrin::ErrorCode::ILLEGAL_STATE);

    // A missing path makes the open itself fail. The raising form throws SYSCALL_FAILED with a
    // message naming the path, and the calm form returns a pointer to false.
    PipeHandle missing = PipeHandle::openNamedPipe(dir.file("absent").c_str(), PipeHandle::HandleParams::READ_END,
                                                   PipeHandle::HandleParams::KEEP_PATH);
    EXPECT_EQ(thrownMessage([&] { missing.waitForConnecting(0); }, &code),
              "Unable to open named pipe: " + dir.file("absent") + ".");
    EXPECT_EQ(code, static_cast<int32_t>(orrin::ErrorCode::SYSCALL_FAILED));
    const bool* calm = missing.waitForConnectingCalmly(0);
    ASSERT_NE(calm, nullptr);
    EXPECT_FALSE(*calm);
}

// Once connected through the raising form, the handle keeps the path.
TEST(PipeHandle, ConnectedNamedPipeKeepsItsPath)
{
    TempDir dir;
    const std::string path = dir.file("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    {
        // The handle named both writes four bytes and reads them back through the one FIFO.
        PipeHandle both = PipeHandle::openNamedPipe(path.c_str(), 0x3, 0);
        EXPECT_TRUE(both.waitForConnecting(0));
        EXPECT_EQ(both.write(U("loop"), 4), 4u);
        uint8_t buf[4];
        EXPECT_EQ(both.read(buf, 4), 4u);
    }
    struct stat st;
    // The FIFO is still there after the connected handle is destroyed.
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    {
        // A handle that never connected removes the path when destroyed, as the stat below shows.
        PipeHandle unconnected = PipeHandle::openNamedPipe(path.c_str(), 0x1, 0);
    }
    EXPECT_NE(stat(path.c_str(), &st), 0);
}

} // namespace
