/*
 * Tests Cprintf formatting into caller buffers and onto file descriptors. fpprintf, fpprintv and
 * fpprintx format into a bounded buffer: the va_list form leaves the caller's list reusable, while
 * the va_listx form advances it. fdprintf and FdWriter write to a descriptor and convert line ends
 * according to the mode passed to init. captureStderr swaps descriptor 2 for a pipe so that the
 * written text can be compared. The last tests cover a write to a closed pipe, and writes broken
 * up by signals that must still deliver every byte.
 */
#include "orrin_cprintf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

using namespace orrin;

namespace {

// Reads until end of file or an error and returns whatever arrived, retrying any read that a
// signal interrupted.
std::string readAll(int fd)
{
    std::string out;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means every write end is closed; a negative value is an error other than EINTR.
        if (n <= 0)
            return out;
        out.append(buffer, static_cast<size_t>(n));
    }
}

// Runs body with descriptor 2 redirected into a pipe and returns what it wrote.
template <typename Body>
std::string captureStderr(Body body)
{
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    // Keeps the real stderr on a descriptor numbered 10 or above so that the dup2 onto 2 can be
    // undone.
    int saved = fcntl(2, F_DUPFD_CLOEXEC, 10);
    dup2(fds[1], 2);
    // After this only descriptor 2 holds the write end, so restoring 2 closes the pipe's last
    // writer and lets readAll reach end of file.
    close(fds[1]);
    body();
    dup2(saved, 2);
    close(saved);
    // The pipe is read only after body returns, so body's output must fit in the pipe's buffer.
    std::string out = readAll(fds[0]);
    close(fds[0]);
    return out;
}

} // namespace

TEST(CprintfTest, BufferIsAlwaysTerminatedAndCountsWhatItStored)
{
    char buf[8];
    memset(buf, 'z', sizeof buf);
    // The count is the number of bytes stored, not counting the terminating zero.
    EXPECT_EQ(Cprintf::fpprintf(buf, sizeof buf, "%s", "abc"), 3u);
    EXPECT_STREQ(buf, "abc");
    // A text longer than the buffer is cut to size - 1 bytes and terminated.
    memset(buf, 'z', sizeof buf);
    // "abcdef-12345" is 12 characters, and an 8-byte buffer keeps only the first 7 plus the zero.
    EXPECT_EQ(Cprintf::fpprintf(buf, sizeof buf, "%s-%d", "abcdef", 12345), 7u);
    EXPECT_STREQ(buf, "abcdef-");
    memset(buf, 'z', sizeof buf);
    EXPECT_EQ(Cprintf::fpprintf(buf, sizeof buf, "0123456789"), 7u);
    EXPECT_STREQ(buf, "0123456");
    // The number is padded to 20 columns, and only the first 7 spaces fit.
    EXPECT_EQ(Cprintf::fpprintf(buf, sizeof buf, "%20d", 1), 7u);
    EXPECT_STREQ(buf, "       ");
    // Exactly size - 1 bytes fit.
    EXPECT_EQ(Cprintf::fpprintf(buf, sizeof buf, "%07d", 42), 7u);
    EXPECT_STREQ(buf, "0000042");
    // Size 1 leaves room for the terminator alone.
    EXPECT_EQ(Cprintf::fpprintf(buf, 1, "abc"), 0u);
    EXPECT_EQ(buf[0], '\0');
    // A zero size, a null buffer or a null format stores nothing and returns 0.
    EXPECT_EQ(Cprintf::fpprintf(buf, 0, "abc"), 0u);
    EXPECT_EQ(Cprintf::fpprintf(nullptr, 8, "abc"), 0u);
    EXPECT_EQ(Cprintf::fpprintf(buf, sizeof buf, nullptr), 0u);
}

TEST(CprintfTest, VaListIsCopiedSoTheCallerMayReuseIt)
{
    struct Twice {
        static std::string run(const char* fmt, ...)
        {
            char a[64], b[64];
            va_list args;
            va_start(args, fmt);
            uint32_t n = Cprintf::fpprintv(a, sizeof a, fmt, args);
            // Both calls consume the same args and get the same result, which shows that fpprintv
            // formats from its own copy; %Qx prints the 64-bit 0x33 as "33".
            uint32_t m = Cprintf::fpprintv(b, sizeof b, fmt, args);
            va_end(args);
            return std::string(a, n) + "/" + std::string(b, m);
        }
    };
    EXPECT_EQ(Twice::run("%d %s %Qx", 1, "two", uint64_t{0x33}), "1 two 33/1 two 33");
}

TEST(CprintfTest, CursorFormIsAdvancedForTheCaller)
{
    struct Chain {
        static std::string run(const char* first, const char* second, ...)
        {
            char a[64], b[64];
            va_list args;
            va_start(args, second);
            uint32_t n = Cprintf::fpprintx(a, sizeof a, first, va_listx::of(&args));
            // va_listx wraps a pointer to args, so the first call consumes 5 and "x" and the
            // second continues with the pointer, which %p prints as "ab".
            uint32_t m = Cprintf::fpprintx(b, sizeof b, second, va_listx::of(&args));
            va_end(args);
            return std::string(a, n) + "/" + std::string(b, m);
        }
    };
    EXPECT_EQ(Chain::run("%d-%s", "%p", 5, "x", reinterpret_cast<void*>(0xab)), "5-x/ab");
}

TEST(CprintfTest, DescriptorOutputConvertsLineEnds)
{
    uint32_t count = 0;
    // On descriptor 2 both CR LF and a lone CR become LF, while the count is the 7 bytes of the
    // text before conversion.
    std::string out = captureStderr([&] { count = Cprintf::fdprintf(2, "a\r\nb\rc\n"); });
    EXPECT_EQ(out, "a\nb\nc\n");
    EXPECT_EQ(count, 7u);
    // A CR at the end of one flush and an LF at the start of the next make one
    // line end: the 256-byte buffer splits this text between them.
    std::string text(255, 'x');
    // The CR is byte 256 and so ends the first flush, and "\nend" starts the next; 255+2+3 gives
    // the count of 260.
    text += "\r\nend";
    out = captureStderr([&] { count = Cprintf::fdprintf(2, "%s", text.c_str()); });
    EXPECT_EQ(out, std::string(255, 'x') + "\nend");
    EXPECT_EQ(count, 260u);
    EXPECT_EQ(Cprintf::fdprintf(3, "nothing"), 0u);
    EXPECT_EQ(Cprintf::fdprintf(2, ""), 0u);
    EXPECT_EQ(Cprintf::fdprintf(2, nullptr), 0u);
}

TEST(CprintfTest, WriterKeepsCrLfPairsSplitOverWrites)
{
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    Cprintf::FdWriter lf;
    // The expected output shows the modes: '\n' turns CR LF into LF, -1 turns a lone LF into CR LF
    // and keeps existing pairs, and 0 passes bytes unchanged.
    lf.init(fds[1], '\n');
    EXPECT_TRUE(lf.write("a\r", 2));
    // The CR ending the first write pairs with the LF starting this one, so they become one "\n".
    EXPECT_TRUE(lf.write("\nb\n\n", 4));
    Cprintf::FdWriter crlf;
    crlf.init(fds[1], -1);
    EXPECT_TRUE(crlf.write("x\ny\r", 4));
    // The CR LF split over two writes stays a single pair instead of gaining an extra CR.
    EXPECT_TRUE(crlf.write("\n", 1));
    Cprintf::FdWriter raw;
    raw.init(fds[1], 0);
    EXPECT_TRUE(raw.write("r\r\n", 3));
    close(fds[1]);
    EXPECT_EQ(readAll(fds[0]), "a\nb\n\nx\r\ny\r\nr\r\n");
    close(fds[0]);
}

TEST(CprintfTest, WriterFailsOnAClosedPipe)
{
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    // With the read end closed the write fails; SIGPIPE is ignored so that write can report false
    // instead of the process being stopped.
    sigaction(SIGPIPE, &ignore, &old);
    Cprintf::FdWriter writer;
    writer.init(fds[1], '\n');
    EXPECT_FALSE(writer.write("abc\n", 4));
    sigaction(SIGPIPE, &old, nullptr);
    close(fds[1]);
}

namespace {
// The handler does nothing: SIGALRM only has to interrupt blocked writes.
void onAlarm(int) {}
} // namespace

// Signals that interrupt a blocked write (no SA_RESTART) cause short writes
// and EINTR; the writer must continue until every byte went out.
TEST(CprintfTest, WriterContinuesShortWritesAndRetriesInterruptedOnes)
{
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    // A small pipe buffer makes the writer block often, so timer signals land in the middle of
    // writes.
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
    struct sigaction action {}, old {};
    action.sa_handler = &onAlarm;
    // sa_flags is left at zero, without SA_RESTART, so interrupted writes return short counts or
    // EINTR.
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &old);
    std::string data;
    // Builds just over 1 MiB of comma-separated numbers, which contain no CR or LF.
    for (int i = 0; data.size() < (1u << 20); ++i)
        data += std::to_string(i) + ",";
    std::string received;
    std::thread reader([&] {
        char buffer[1000];
        for (;;) {
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            received.append(buffer, static_cast<size_t>(n));
            // The pause keeps the reader slow so that the pipe stays full.
            usleep(20);
        }
    });
    // Fires SIGALRM every 200 microseconds, starting 200 microseconds from now.
    itimerval timer{{0, 200}, {0, 200}};
    setitimer(ITIMER_REAL, &timer, nullptr);
    Cprintf::FdWriter writer;
    writer.init(fds[1], 0);
    bool ok = writer.write(data.data(), static_cast<uint32_t>(data.size()));
    Cprintf::FdWriter converting;
    converting.init(fds[1], '\n');
    // The data holds no line ends, so the converting writer must also pass it through unchanged.
    bool ok2 = converting.write(data.data(), static_cast<uint32_t>(data.size()));
    itimerval stop{};
    setitimer(ITIMER_REAL, &stop, nullptr);
    sigaction(SIGALRM, &old, nullptr);
    // Closing the write end lets the reader thread see end of file and stop.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ok2);
    // Both writers delivered every byte, in order.
    ASSERT_EQ(received.size(), data.size() * 2);
    EXPECT_TRUE(received == data + data);
}
