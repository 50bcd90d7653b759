#ifndef VEXAL_TESTS_NET_TEST_UTIL_H
#define VEXAL_TESTS_NET_TEST_UTIL_H

// Loopback helpers shared by the network tests: a connected TCP pair, and a
// real syslog server (rsyslogd in the foreground) that writes every message
// it receives, raw, one per line, into a file.

#include "orrin_socket_handle.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// A SocketHandle that takes over a descriptor the test made itself.
class AdoptedSocket : public orrin::SocketHandle {
public:
    explicit AdoptedSocket(int fd) { setHandle(fd); }
};

// A TCP connection over 127.0.0.1: `client` is ours, `peer` the accepted
// end that the test drives with raw calls.
struct TcpPair {
    orrin::SocketHandle client;
    int peer = -1;

    TcpPair()
    {
        int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(listener, 1);
        socklen_t len = sizeof(addr);
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        client.open(AF_INET, SOCK_STREAM, 0);
        connect(client.getDescriptor(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        close(listener);
    }
    ~TcpPair()
    {
        if (peer != -1)
            close(peer);
    }
    // Closes the peer's end; with reset, abortively (RST instead of FIN).
    void closePeer(bool reset)
    {
        if (reset) {
            linger lg{1, 0};
            setsockopt(peer, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
        }
        close(peer);
        peer = -1;
    }
};

inline uint16_t freeUdpPort()
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

inline std::string findRsyslogd()
{
    for (const char* path : {"/usr/sbin/rsyslogd", "/sbin/rsyslogd", "/usr/bin/rsyslogd"}) {
        if (access(path, X_OK) == 0)
            return path;
    }
    return std::string();
}

// rsyslogd -n on 127.0.0.1:<port> (UDP), writing %rawmsg% lines to a file
// in its own temporary directory. start() is false when it could not be
// brought up; output() then tells why.
class RsyslogServer {
public:
    ~RsyslogServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }

    bool start()
    {
        std::string exe = findRsyslogd();
        if (exe.empty())
            return false;
        char tmpl[] = "/tmp/vexal-rsyslog-XXXXXX";
        if (mkdtemp(tmpl) == nullptr)
            return false;
        dir = tmpl;
        port = freeUdpPort();
        out = dir + "/raw.log";
        std::string conf = dir + "/rsyslog.conf";
        std::ofstream c(conf);
        c << "global(workDirectory=\"" << dir << "\")\n"
          << "module(load=\"imudp\")\n"
          << "template(name=\"raw\" type=\"string\" string=\"%rawmsg%\\n\")\n"
          // A large receive buffer: on a loaded machine the server may
          // fall behind a burst, and a full buffer drops datagrams.
          << "input(type=\"imudp\" address=\"127.0.0.1\" port=\"" << port << "\" rcvbufSize=\"8m\")\n"
          << "*.* action(type=\"omfile\" file=\"" << out << "\" template=\"raw\")\n";
        c.close();
        std::string pidFile = dir + "/rsyslogd.pid";
        pid = fork();
        if (pid == 0) {
            int devnull = open("/dev/null", O_RDONLY);
            int log = open((dir + "/rsyslogd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(devnull, 0);
            dup2(log, 1);
            dup2(log, 2);
            execl(exe.c_str(), exe.c_str(), "-n", "-f", conf.c_str(), "-i", pidFile.c_str(), (char*)nullptr);
            _exit(127);
        }
        if (pid < 0)
            return false;
        return awaitReady();
    }

    uint16_t getPort() const { return port; }

    static bool isInstalled() { return !findRsyslogd().empty(); }

    // What rsyslogd said on its standard output and error, after its
    // configuration.
    std::string output() const
    {
        std::ifstream conf(dir + "/rsyslog.conf");
        std::ifstream log(dir + "/rsyslogd.out");
        std::stringstream text;
        text << conf.rdbuf() << "---\n" << log.rdbuf();
        return text.str();
    }

    // Every line received after the readiness probe; waits (bounded) until
    // at least `count` lines are there.
    std::vector<std::string> lines(size_t count)
    {
        std::vector<std::string> result;
        for (int i = 0; i < 200; ++i) {
            result = readLines();
            if (result.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return result;
    }

private:
    std::vector<std::string> readLines() const
    {
        std::ifstream in(out, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string all = buffer.str();
        std::vector<std::string> result;
        size_t pos = all.size() < skip ? all.size() : skip;
        while (true) {
            size_t end = all.find('\n', pos);
            if (end == std::string::npos)
                break;
            std::string line = all.substr(pos, end - pos);
            if (line != "<14>probe")
                result.push_back(line);
            pos = end + 1;
        }
        return result;
    }

    // Sends probes until one reaches the file, then remembers where the
    // test's own lines will begin.
    bool awaitReady()
    {
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        const char probe[] = "<14>probe";
        bool ready = false;
        for (int i = 0; i < 200 && !ready; ++i) {
            sendto(fd, probe, sizeof(probe) - 1, 0, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream in(out, std::ios::binary);
            std::string line;
            while (std::getline(in, line))
                ready = ready || line == "<14>probe";
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
        }
        close(fd);
        if (!ready)
            return false;
        // Late probes may still arrive; give them time, then skip them all.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        struct stat st{};
        stat(out.c_str(), &st);
        skip = static_cast<size_t>(st.st_size);
        return true;
    }

    pid_t pid = -1;
    std::string dir;
    std::string out;
    uint16_t port = 0;
    size_t skip = 0;
};

} // namespace nettest

#endif
