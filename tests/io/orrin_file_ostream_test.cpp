/*
 * Exercises the file output stream against real files, /dev/full and pipes. It covers appending
 * versus truncating opens, write errors that surface from close or flush with the path and system
 * message, quiet destruction, broken pipes raising instead of killing the process, and standard
 * error surviving close. The broken-pipe case with the default SIGPIPE action runs in a forked
 * child that re-executes this binary with a filter that picks out the disabled test.
 */
#include "orrin_exception.h"
#include "orrin_file_ostream.h"
#include "orrin_pipe_handle.h"

#include "temp_dir.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test_support::TempDir;

// Returns the file's whole content as raw bytes.
std::string get(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileOstream, AppendWritesAfterTheContentAndCwTruncates)
{
    TempDir dir;
    const std::string path = dir.file("f");
    std::ofstream(path) << "old";
    {
        // "rw" with append true writes after the existing "old", and close flushes before the
        // content is read back.
        orrin::FileOstream out(orrin::String(path.c_str()), "rw", true);
        out.writef("+%d", 1);
        out.close();
    }
    EXPECT_EQ(get(path), "old+1");
    {
        // "cw" truncates, and writeUint16(0x4142) leaves exactly 'A' then 'B', so the high byte is
        // written first.
        orrin::FileOstream out(orrin::String(path.c_str()), "cw", false);
        out.writeUint16(0x4142);
        out.flush();
        // flush alone makes the bytes visible while the stream is still alive.
        EXPECT_EQ(get(path), "AB");
    }
    EXPECT_EQ(get(path), "AB");
}

TEST(FileOstream, WritingToAFullDeviceRaisesOnClose)
{
    if (access("/dev/full", W_OK) != 0)
        MISSING_PREREQUISITE() << "/dev/full missing";
    orrin::FileOstream out(orrin::String("/dev/full"), "w", false);
    // The write returns normally because the bytes only reach the device when close pushes them
    // out.
    out.write("buffered by stdio");
    try {
        out.close();
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::WRITE_FAILED);
        EXPECT_STREQ(e.what(), "Failed to close the file: /dev/full: No space left on device.");
    }
    // A second stream shows flush failing the same way, with a message that names fflush().
    orrin::FileOstream flushed(orrin::String("/dev/full"), "w", false);
    flushed.write("x");
    try {
        flushed.flush();
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_STREQ(e.what(), "Failed at fflush(): /dev/full: No space left on device.");
    }
}

TEST(FileOstream, DestroyingAnUnclosedStreamOnAFullDeviceIsQuiet)
{
    if (access("/dev/full", W_OK) != 0)
        MISSING_PREREQUISITE() << "/dev/full missing";
    // The destructor of an unclosed stream swallows the failed flush instead of throwing.
    EXPECT_NO_THROW({
        orrin::FileOstream out(orrin::String("/dev/full"), "w", false);
        out.write("lost");
    });
}

// A file stream on a pipe whose reader has gone must raise (SIGPIPE is
// ignored) instead of ending the process.
TEST(FileOstream, PipeWithoutAReaderRaisesInsteadOfKillingTheProcess)
{
    auto ends = orrin::PipeHandle::createPipe();
    // Both streams reopen the pipe's write end by its /proc path, so each gets its own descriptor.
    std::string path = "/proc/self/fd/" + std::to_string(ends.second.getHandleParams()->getDescriptor());
    if (access(path.c_str(), W_OK) != 0)
        MISSING_PREREQUISITE() << "no /proc";
    orrin::FileOstream flushed(orrin::String(path.c_str()), "w", false);
    orrin::FileOstream closed(orrin::String(path.c_str()), "w", false);
    // With the original ends closed no reader remains, so flush and close both hit a broken pipe.
    ends.first.close();
    ends.second.close();
    flushed.write("into the void");
    EXPECT_THROW(flushed.flush(), orrin::exception);
    closed.write("into the void");
    EXPECT_THROW(closed.close(), orrin::exception);
}

// Run only in a fresh copy of this program (below) that starts with the
// default SIGPIPE action: a file stream writing to a pipe without reader
// must raise instead of the process being killed.
TEST(FileOstreamFresh, DISABLED_StdoutPipeWithoutReader)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    int saved = dup(1);
    // stdout now points at the pipe, and closing both original descriptors leaves it with no
    // reader.
    dup2(ends[1], 1);
    ::close(ends[0]);
    ::close(ends[1]);
    bool raised = false;
    {
        orrin::FileOstream out(orrin::StdFile::STDOUT);
        out.write("nobody reads this");
        try {
            out.flush();
        } catch (const orrin::exception&) {
            raised = true;
        }
    }
    // Clears the error flag left on stdout before the saved descriptor is put back.
    clearerr(stdout);
    dup2(saved, 1);
    ::close(saved);
    EXPECT_TRUE(raised);
}

TEST(FileOstream, BrokenPipeRaisesInAFreshProcess)
{
    // The child restores the default SIGPIPE action, sends stderr to /dev/null and execs this
    // binary for the disabled test alone; 127 marks a failed exec.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGPIPE, SIG_DFL);
        int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        execl("/proc/self/exe", "fresh", "--gtest_filter=FileOstreamFresh.DISABLED_StdoutPipeWithoutReader",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Death by signal means the write killed the process instead of raising.
    EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FileOstream, StandardErrorStaysOpenAfterClose)
{
    orrin::FileOstream err(orrin::StdFile::STDERR);
    err.write("");
    err.flush();
    // Closing the stream for STDERR must leave the process's stderr usable, as the fputs check
    // shows.
    err.close();
    EXPECT_NE(fputs("", stderr), EOF);
}

} // namespace
