#ifndef ORRIN_CHILD_PROCESS_H
#define ORRIN_CHILD_PROCESS_H

#include "orrin_noncopyable.h"
#include "orrin_pipe_handle.h"
#include "orrin_pipe_istream.h"
#include "orrin_pipe_ostream.h"
#include "orrin_smart_ptr.h"
#include "orrin_string.h"
#include "orrin_string_params.h"

#include <cstdint>

namespace orrin {

// Runs one program in a child process. The command line is split into words
// without a shell (white space separates, double quotes group, no escapes)
// and the first word is the program file itself: no shell ever sees the
// text and no search along PATH takes place. The chosen standard streams
// are connected to pipes; standard input is /dev/null unless a pipe was
// asked for. The environment is exactly the given variables, those laid
// over the parent's, or the parent's unchanged. The child inherits no
// descriptor of ours besides its standard streams. A program that cannot be
// run (or a working directory that cannot be entered) ends the child with
// status 127.
//
// Exit statuses come from the process-wide child-process manager: the exit
// code, or 128 plus the signal number for a child ended by a signal. Used by
// one thread at a time.
class ChildProcess : private noncopyable {
public:
    // options
    static constexpr uint32_t OPTION_INHERIT_ENVIRONMENT = 0x2; // lay the set variables over the parent's
    static constexpr uint32_t OPTION_MERGE_STDERR = 0x4;        // standard error into the standard-output pipe
    // pipes of start
    static constexpr uint32_t PIPE_STDIN = 0x1;
    static constexpr uint32_t PIPE_STDOUT = 0x2;
    static constexpr uint32_t PIPE_STDERR = 0x4;

    static constexpr uint32_t NO_TIMEOUT = 0xFFFFFFFF;

    ChildProcess();
    // Releases the streams and tells the manager to forget the child; it
    // neither waits for nor signals the child.
    virtual ~ChildProcess();

    void setOptions(uint32_t options);
    void setWorkingDirectory(const String& dir);
    // The variables of the next start (a shared copy).
    void setEnvironment(const StringParams& vars);

    // Starts cmdline with pipes for the standard streams that pipes names
    // (PIPE_*) and returns without waiting. A previous child and its streams
    // are forgotten first. A failing fork raises ErrorCode::SYSCALL_FAILED "Failed at
    // fork().", a failing pipe ErrorCode::SYSCALL_FAILED "Failed at pipe().".
    void start(const String& cmdline, uint32_t pipes);

    // The manager knows the child's exit status. False before any start.
    bool hasExited();
    // The exit status; raises ErrorCode::ILLEGAL_STATE "ChildProcess may still be running."
    // while it is unknown.
    uint32_t getExitCode() const;
    // Looks at the status, then keeps looking (at intervals growing to
    // 100 ms) until it is known (true) or timeoutMs have passed on the
    // monotonic clock (false). NO_TIMEOUT waits without limit. Raises
    // ErrorCode::ILLEGAL_STATE "ChildProcess has not been started." before any start.
    bool waitFor(uint32_t timeoutMs);

    // The parent's reading ends (shared); ErrorCode::NOT_FOUND "Stdout pipe is not
    // found." / "Stderr pipe is not found." without such a pipe. With
    // standard error merged, both give the standard-output pipe.
    PipeHandle getStdoutPipe() const;
    PipeHandle getStderrPipe() const;
    // The parent's writing end of standard input; ErrorCode::NOT_FOUND "Stdin pipe is
    // not found." without one.
    PipeHandle getStdinPipe() const;
    smart_ptr<PipeOstream> getStdinStream() const { return stdinStream; }
    smart_ptr<PipeIstream> getStdoutStream() const { return stdoutStream; }
    smart_ptr<PipeIstream> getStderrStream() const { return stderrStream; }

    const String& getCommandLine() const { return commandLine; }
    // The process id of the last started child, 0 before any start.
    int32_t getPid() const { return pid; }

    // The environment block of execve: one malloc block holding the
    // pointers (one per variable and a final null) followed by the
    // name=value texts in key order; released with one free. Raises ErrorCode::OUT_OF_MEMORY
    // when memory runs out.
    static char** createEnvp(const StringParams& vars);

private:
    static constexpr uint32_t FLAG_DIRECTORY = 0x1;
    static constexpr uint32_t FLAG_ENVIRONMENT = 0x2;

    // The variables the child gets, or null to keep the parent's.
    char** buildEnvironmentBlock() const;
    void forget();

    uint32_t flags;
    uint32_t options;
    String workingDirectory;
    StringParams environment;
    String commandLine;
    int32_t pid;
    smart_ptr<PipeOstream> stdinStream;
    PipeHandle stdinPipe;
    smart_ptr<PipeIstream> stdoutStream;
    smart_ptr<PipeIstream> stderrStream;
};

typedef smart_ptr<ChildProcess> ChildProcessPtr;

} // namespace orrin

#endif
