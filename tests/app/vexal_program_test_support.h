#ifndef VEXAL_PROGRAM_TEST_SUPPORT_H
#define VEXAL_PROGRAM_TEST_SUPPORT_H

// Runs the built vexal program the way a user does and reads what it wrote
// with outside tools (tshark, capinfos, gzip, python3).

#include <gtest/gtest.h>
#include "prerequisite.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vexaltest {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string programPath()
{
    return std::string(VEXAL_BINARY_DIR) + "/app/vexal";
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    if (!out)
        ADD_FAILURE() << "could not write " << path;
}

// A private directory for one test, removed with everything in it.
class ScratchDir {
public:
    ScratchDir()
    {
        char pattern[] = "/tmp/vexal-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// Runs argv[0] with the arguments, the text on standard input and the
// process environment with `extraEnv` ("NAME=value") added or replacing an
// entry of the same name; standard output and
// standard error are captured through files of the scratch directory.
inline RunResult runCommand(const ScratchDir& dir, const std::vector<std::string>& argv, const std::string& input,
                            const std::vector<std::string>& extraEnv = {})
{
    static int serial = 0;
    const std::string tag = std::to_string(++serial);
    const std::string inPath = dir.file("stdin" + tag);
    const std::string outPath = dir.file("stdout" + tag);
    const std::string errPath = dir.file("stderr" + tag);
    writeFile(inPath, input);
    RunResult result;
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& extra : extraEnv)
                replaced = replaced || entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
            if (!replaced)
                env.push_back(entry);
        }
        for (const std::string& extra : extraEnv)
            env.push_back(extra);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

inline RunResult runVexal(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& script = "",
                          const std::vector<std::string>& extraEnv = {})
{
    std::vector<std::string> argv{programPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(dir, argv, script, extraEnv);
}

// vexal started in the background. Standard input and output are the given
// descriptors, or /dev/null for -1; standard error is the given descriptor,
// or for -1 a file that err() reads. The caller closes its own copies.
class BackgroundRun {
public:
    BackgroundRun(const ScratchDir& dir, const std::vector<std::string>& args, int input = -1, int output = -1,
                  int error = -1)
        : errPath(dir.file("stderr"))
    {
        std::vector<std::string> argv{programPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        pid = fork();
        if (pid == 0) {
            const int in = input >= 0 ? input : open("/dev/null", O_RDONLY);
            const int out = output >= 0 ? output : open("/dev/null", O_WRONLY);
            const int err = error >= 0 ? error : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0)
                _exit(126);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> raw;
            for (std::string& arg : argv)
                raw.push_back(&arg[0]);
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
            _exit(127);
        }
    }
    ~BackgroundRun()
    {
        if (pid > 0 && status < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    void signal(int number) const { kill(pid, number); }
    // The exit status (128 + n for death by signal n), or -1 when the
    // process is still running after `seconds`.
    int waitFor(double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                return status;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::string err() const { return readFile(errPath); }

private:
    std::string errPath;
    pid_t pid = -1;
    int status = -1;
};

inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// One line per frame: the fields joined with '|', as tshark decodes them
// (several values of one field joined with ','). Each decodeAs entry is a
// tshark "Decode As" rule such as "tcp.port==4433,tls".
inline std::vector<std::string> tsharkFields(const ScratchDir& dir, const std::string& pcap,
                                             const std::vector<std::string>& fields, const std::string& filter = "",
                                             const std::vector<std::string>& decodeAs = {})
{
    std::vector<std::string> argv{"/usr/bin/tshark", "-r", pcap, "-T", "fields", "-E", "separator=|",
                                  "-o", "tcp.check_checksum:TRUE", "-o", "udp.check_checksum:TRUE",
                                  "-o", "ip.check_checksum:TRUE"};
    // The server ports the tests use for no protocol in particular are read
    // as plain data. Otherwise, when the client port drawn at random
    // (10000 to 60000) is one that some dissector claims, tshark reads the
    // payload as that protocol and may call the frame malformed.
    for (const char* port : {"9", "99", "7000", "7001", "9000"}) {
        for (const char* transport : {"udp", "tcp"}) {
            argv.push_back("-d");
            argv.push_back(std::string(transport) + ".port==" + port + ",data");
        }
    }
    for (const std::string& rule : decodeAs) {
        argv.push_back("-d");
        argv.push_back(rule);
    }
    for (const std::string& field : fields) {
        argv.push_back("-e");
        argv.push_back(field);
    }
    if (!filter.empty()) {
        argv.push_back("-Y");
        argv.push_back(filter);
    }
    RunResult run = runCommand(dir, argv, "");
    EXPECT_EQ(0, run.status) << run.err;
    return splitLines(run.out);
}

// The display filter of the frames that tshark marks as malformed or with a
// bad checksum.
inline constexpr char TSHARK_PROBLEM_FILTER[] =
    "_ws.malformed || _ws.expert.severity >= \"error\" || ip.checksum.status == \"Bad\" || "
    "udp.checksum.status == \"Bad\" || tcp.checksum.status == \"Bad\"";

// Frames that tshark marks as malformed or with a bad checksum.
inline std::vector<std::string> tsharkProblems(const ScratchDir& dir, const std::string& pcap)
{
    return tsharkFields(dir, pcap, {"frame.number"}, TSHARK_PROBLEM_FILTER);
}

// The frames of tsharkProblems and those with any TCP analysis flag (a
// retransmission, a segment lost or acknowledged unseen, a window problem, a
// reused port, ...), each as "frame number|expert messages". A connection
// written whole, as the stateful TCP and the TLS operations write it, has
// none: every segment follows what the other side acknowledged.
inline std::vector<std::string> tsharkTcpProblems(const ScratchDir& dir, const std::string& pcap,
                                                  const std::vector<std::string>& decodeAs = {})
{
    return tsharkFields(dir, pcap, {"frame.number", "_ws.expert.message"},
                        std::string(TSHARK_PROBLEM_FILTER) + " || tcp.analysis.flags", decodeAs);
}

// The tshark rule that reads a TCP port as TLS (tshark does so by itself
// only on the well-known ports such as 443).
inline std::string tlsOnPort(int port)
{
    return "tcp.port==" + std::to_string(port) + ",tls";
}

// What one side of a TLS session sent, as tshark reads its records.
struct TlsSideRead {
    size_t clientHellos = 0; // handshake type 1
    size_t serverHellos = 0; // handshake type 2
    size_t records = 0;
    // Records of type 23: application data; in TLS 1.3 every encrypted
    // record (the handshake after the ServerHello, tickets and alerts too)
    // shows only that outer type.
    size_t dataRecords = 0;
    size_t bytes = 0; // the record lengths added up
    size_t lastLength = 0; // the length of the last record
};

// A TLS session: what each side sent from a ClientHello up to the next
// ClientHello on the same connection, and the version the ServerHello
// chose ("0x0304" for TLS 1.3).
struct TlsSessionRead {
    TlsSideRead client;
    TlsSideRead server;
    std::string version;
};

// The values of one tshark field of a frame (none when empty).
inline std::vector<std::string> tsharkValues(const std::string& field, char separator = ',')
{
    std::vector<std::string> values;
    if (field.empty())
        return values;
    size_t start = 0;
    for (size_t end = field.find(separator); end != std::string::npos; end = field.find(separator, start)) {
        values.push_back(field.substr(start, end - start));
        start = end + 1;
    }
    values.push_back(field.substr(start));
    return values;
}

// The TLS sessions of each TCP connection of a capture, indexed by tshark's
// stream number, with serverPort read as TLS; frames from serverPort are the
// server's. A record counts in the frame where tshark has it whole. Records
// before any ClientHello make a session of their own, which has no hello.
inline std::vector<std::vector<TlsSessionRead>> tsharkTlsSessions(const ScratchDir& dir, const std::string& pcap,
                                                                  int serverPort)
{
    const std::vector<std::string> lines =
        tsharkFields(dir, pcap,
                     {"tcp.stream", "tcp.srcport", "tls.handshake.type", "tls.record.content_type",
                      "tls.record.opaque_type", "tls.record.length", "tls.handshake.extensions.supported_version"},
                     "tls", {tlsOnPort(serverPort)});
    std::vector<std::vector<TlsSessionRead>> streams;
    for (const std::string& line : lines) {
        const std::vector<std::string> field = tsharkValues(line, '|');
        if (field.size() != 7) {
            ADD_FAILURE() << "unexpected tshark line " << line;
            continue;
        }
        const size_t stream = std::stoul(field[0]);
        if (streams.size() <= stream)
            streams.resize(stream + 1);
        const std::vector<std::string> handshakes = tsharkValues(field[2]);
        const auto count = [](const std::vector<std::string>& values, const char* value) {
            return static_cast<size_t>(std::count(values.begin(), values.end(), value));
        };
        if (streams[stream].empty() || count(handshakes, "1") > 0)
            streams[stream].emplace_back();
        TlsSessionRead& session = streams[stream].back();
        TlsSideRead& side = field[1] == std::to_string(serverPort) ? session.server : session.client;
        side.clientHellos += count(handshakes, "1");
        side.serverHellos += count(handshakes, "2");
        if (count(handshakes, "2") > 0)
            session.version = field[6];
        side.dataRecords += count(tsharkValues(field[3]), "23") + count(tsharkValues(field[4]), "23");
        for (const std::string& length : tsharkValues(field[5])) {
            ++side.records;
            side.lastLength = std::stoul(length);
            side.bytes += side.lastLength;
        }
    }
    return streams;
}

} // namespace vexaltest

#endif
