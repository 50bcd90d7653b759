#ifndef VEXAL_PROGRAM_TEST_SUPPORT_H
#define VEXAL_PROGRAM_TEST_SUPPORT_H

// Runs the built vexal program the way a user does and reads what it wrote
// with outside tools (tshark, capinfos, gzip, python3).

#include <gtest/gtest.h>
#include "prerequisite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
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

inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// One line per frame: the fields joined with '|', as tshark decodes them.
inline std::vector<std::string> tsharkFields(const ScratchDir& dir, const std::string& pcap,
                                             const std::vector<std::string>& fields, const std::string& filter = "")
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

// Frames that tshark marks as malformed or with a bad checksum.
inline std::vector<std::string> tsharkProblems(const ScratchDir& dir, const std::string& pcap)
{
    return tsharkFields(dir, pcap, {"frame.number"},
                        "_ws.malformed || _ws.expert.severity >= \"error\" || ip.checksum.status == \"Bad\" || "
                        "udp.checksum.status == \"Bad\" || tcp.checksum.status == \"Bad\"");
}

} // namespace vexaltest

#endif
