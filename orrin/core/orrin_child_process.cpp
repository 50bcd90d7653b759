#include "orrin_child_process.h"

#include "orrin_command_line_args.h"
#include "orrin_count_down_watch.h"
#include "orrin_environment_variables.h"
#include "orrin_memory_util.h"
#include "orrin_platform.h"
#include "orrin_system.h"
#include "orrin_unix_child_process_manager.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace orrin {

namespace {

constexpr uint32_t LONGEST_POLL_INTERVAL_MS = 100;

struct FreeBlock {
    void operator()(char** block) const { std::free(block); }
};
using Block = std::unique_ptr<char*, FreeBlock>;

// A descriptor of our own that closes with the scope.
class ScopedFd {
public:
    explicit ScopedFd(int fd) : fd(fd) {}
    ~ScopedFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

// Everything the child needs, prepared before fork: after fork only
// async-signal-safe calls may run, so nothing may allocate or lock.
struct ChildPlan {
    char* const* argv;
    char* const* envp;   // the environment block, or the parent's environment
    const char* dir;     // null: stay where the parent is
    int streams[3];      // descriptors for 0, 1 and 2
};

[[noreturn]] void runChild(const ChildPlan& plan)
{
    // The parent ignores SIGPIPE for its own sake; programs expect the
    // default (a pipeline's writer ends quietly when its reader goes), and
    // an ignored signal would survive exec. Likewise the forking thread's
    // signal mask.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(SIGPIPE, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    // A source that already sits on 0, 1 or 2 (the parent had closed some
    // of its standard streams) is first moved above them, so that putting
    // one stream in place cannot overwrite another's source.
    int sources[3] = {plan.streams[0], plan.streams[1], plan.streams[2]};
    for (int i = 0; i < 3; ++i) {
        if (sources[i] < 0 || sources[i] > 2)
            continue;
        int original = sources[i];
        int moved = ::fcntl(original, F_DUPFD_CLOEXEC, 3);
        if (moved < 0)
            _exit(127);
        for (int j = 0; j < 3; ++j) {
            if (sources[j] == original)
                sources[j] = moved;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (sources[i] >= 0 && ::dup2(sources[i], i) < 0)
            _exit(127);
    }
    // Every descriptor of ours is close-on-exec already; this also keeps
    // from the program what other code opened without that flag.
    ::close_range(3, ~0U, 0);
    if (plan.dir != nullptr && ::chdir(plan.dir) != 0)
        _exit(127);
    if (plan.argv[0] != nullptr)
        ::execve(plan.argv[0], plan.argv, plan.envp);
    _exit(127);
}

} // namespace

ChildProcess::ChildProcess() : flags(0), options(0), pid(0) {}

ChildProcess::~ChildProcess()
{
    try {
        forget();
    } catch (...) {
        // Forgetting only fails when the manager cannot take its lock, and
        // that failure has been logged on its way.
    }
}

void ChildProcess::forget()
{
    stdinStream = smart_ptr<PipeOstream>();
    stdinPipe = PipeHandle();
    stdoutStream = smart_ptr<PipeIstream>();
    stderrStream = smart_ptr<PipeIstream>();
    if (pid > 0)
        System::UnixChildProcessManager::getManager()->releaseChild(pid);
    pid = 0;
}

void ChildProcess::setOptions(uint32_t value)
{
    options = value;
}

void ChildProcess::setWorkingDirectory(const String& dir)
{
    workingDirectory = dir;
    flags |= FLAG_DIRECTORY;
}

void ChildProcess::setEnvironment(const StringParams& vars)
{
    environment = vars;
    flags |= FLAG_ENVIRONMENT;
}

char** ChildProcess::createEnvp(const StringParams& vars)
{
    size_t pointers = (vars.size() + 1) * sizeof(char*);
    size_t total = pointers;
    for (const auto& entry : vars)
        total += static_cast<size_t>(entry.first.length()) + entry.second.length() + 2;
    auto* block = static_cast<char**>(MemoryUtil::xmalloc(total));
    char* text = reinterpret_cast<char*>(block) + pointers;
    size_t index = 0;
    for (const auto& entry : vars) {
        block[index++] = text;
        std::memcpy(text, entry.first.c_str(), entry.first.length());
        text += entry.first.length();
        *text++ = '=';
        std::memcpy(text, entry.second.c_str(), entry.second.length());
        text += entry.second.length();
        *text++ = '\0';
    }
    block[index] = nullptr;
    return block;
}

char** ChildProcess::buildEnvironmentBlock() const
{
    bool inherit = (options & OPTION_INHERIT_ENVIRONMENT) != 0;
    if ((flags & FLAG_ENVIRONMENT) == 0)
        return inherit ? createEnvp(EnvironmentVariables().getVariables()) : nullptr;
    if (!inherit)
        return createEnvp(environment);
    StringParams merged = environment;
    StringParams parent = EnvironmentVariables().getVariables();
    for (const auto& entry : parent) {
        if (!merged.contains(entry.first))
            merged.put(entry.first, entry.second);
    }
    return createEnvp(merged);
}

void ChildProcess::start(const String& cmdline, uint32_t pipes)
{
    forget();
    commandLine = cmdline;
    Block argv(CommandLineArgs::createArgv(commandLine.c_str()));
    Block envp(buildEnvironmentBlock());

    const uint32_t outputs = PIPE_STDOUT | PIPE_STDERR;
    bool merge = (options & OPTION_MERGE_STDERR) != 0 && (pipes & outputs) == outputs;
    std::pair<PipeHandle, PipeHandle> input, output, error;
    if ((pipes & PIPE_STDIN) != 0)
        input = PipeHandle::createPipe();
    if ((pipes & PIPE_STDOUT) != 0)
        output = PipeHandle::createPipe();
    if ((pipes & PIPE_STDERR) != 0 && !merge)
        error = PipeHandle::createPipe();
    // Without a pipe of its own the child reads /dev/null: sharing our
    // standard input would let it eat a script we are reading from there.
    ScopedFd devNull((pipes & PIPE_STDIN) != 0 ? -1 : ::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if ((pipes & PIPE_STDIN) == 0 && devNull.get() < 0)
        ORRIN_RAISE_SYSCALL(errno, "open()", ErrorCode::SYSCALL_FAILED, "Failed to open /dev/null.");

    smart_ptr<PipeOstream> newStdin;
    smart_ptr<PipeIstream> newStdout, newStderr;
    if ((pipes & PIPE_STDIN) != 0)
        newStdin = smart_ptr<PipeOstream>::create(input.second);
    if ((pipes & PIPE_STDOUT) != 0)
        newStdout = smart_ptr<PipeIstream>::create(output.first);
    if (merge)
        newStderr = smart_ptr<PipeIstream>::create(output.first);
    else if ((pipes & PIPE_STDERR) != 0)
        newStderr = smart_ptr<PipeIstream>::create(error.first);

    ChildPlan plan;
    plan.argv = argv.get();
    // Without a block the child keeps our environment, taken here rather
    // than read after fork.
    plan.envp = envp != nullptr ? envp.get() : environ;
    plan.dir = (flags & FLAG_DIRECTORY) != 0 ? workingDirectory.c_str() : nullptr;
    plan.streams[0] = (pipes & PIPE_STDIN) != 0 ? input.first.getHandleParams()->getDescriptor() : devNull.get();
    plan.streams[1] = (pipes & PIPE_STDOUT) != 0 ? output.second.getHandleParams()->getDescriptor() : -1;
    plan.streams[2] = merge ? plan.streams[1]
                            : ((pipes & PIPE_STDERR) != 0 ? error.second.getHandleParams()->getDescriptor() : -1);

    int child = System::UnixChildProcessManager::getManager()->fork(false);
    if (child == 0)
        runChild(plan);

    // The child's ends belong to the child alone: while we held a write end
    // its reader would never see the end of input.
    input.first.close();
    output.second.close();
    error.second.close();
    pid = child;
    stdinStream = newStdin;
    stdinPipe = input.second;
    stdoutStream = newStdout;
    stderrStream = newStderr;
}

bool ChildProcess::hasExited()
{
    return System::UnixChildProcessManager::getManager()->getExitStatus(pid) >= 0;
}

uint32_t ChildProcess::getExitCode() const
{
    int status = System::UnixChildProcessManager::getManager()->getExitStatus(pid);
    if (status < 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "ChildProcess may still be running.");
    return static_cast<uint32_t>(status);
}

bool ChildProcess::waitFor(uint32_t timeoutMs)
{
    if (pid <= 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "ChildProcess has not been started.");
    if (hasExited())
        return true;
    bool limited = timeoutMs != NO_TIMEOUT;
    CountDownWatch watch(limited ? timeoutMs : 0);
    // Short children are common; the first looks come quickly and the
    // interval then grows to its limit.
    uint32_t interval = 1;
    for (;;) {
        uint32_t nap = interval;
        if (limited) {
            uint32_t remaining = watch.getRemaining();
            if (remaining == 0)
                return false;
            nap = std::min(nap, remaining);
        }
        Platform::sleep(nap);
        if (hasExited())
            return true;
        interval = std::min(interval * 2, LONGEST_POLL_INTERVAL_MS);
    }
}

PipeHandle ChildProcess::getStdoutPipe() const
{
    if (stdoutStream.isNull())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Stdout pipe is not found.");
    return stdoutStream->getPipeHandle();
}

PipeHandle ChildProcess::getStderrPipe() const
{
    if (stderrStream.isNull())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Stderr pipe is not found.");
    return stderrStream->getPipeHandle();
}

PipeHandle ChildProcess::getStdinPipe() const
{
    if (stdinStream.isNull())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Stdin pipe is not found.");
    return stdinPipe;
}

} // namespace orrin
