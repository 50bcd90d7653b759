/*
 * Builds a private pair of network namespaces and runs nmbd in the peer one. NetnsPair creates
 * both namespaces and the veth link with the ip tool in its constructor and deletes them in its
 * destructor. runNear runs a callable on a fresh thread that has joined the near namespace.
 * PeerNmbd writes an smb.conf into its own temporary directory and starts nmbd under "ip netns
 * exec"; its destructor stops it and removes the directory. Callers check ready and started()
 * before relying on either.
 */
#ifndef TESTS_NET_NBNS_NETNS_SUPPORT_H
#define TESTS_NET_NBNS_NETNS_SUPPORT_H

// Two network namespaces joined by a veth pair (10.213.7.1/24 on the near
// side, 10.213.7.2/24 on the peer side), made for one test and removed with
// it, so that NetBIOS broadcasts never reach the machine's own networks.
// Code runs on the near side in a thread that joined that namespace.

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nbns_test {

// Returns the first executable ip binary among the fixed paths, or an empty string, which
// NetnsPair treats as unusable.
inline std::string findIp()
{
    for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip"}) {
        if (::access(path, X_OK) == 0)
            return path;
    }
    return std::string();
}

inline bool run(const std::string& command)
{
    // Output is discarded; only a return of exactly 0 from system() counts as success, so a
    // nonzero exit or a missing shell both give false.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class NetnsPair {
public:
    NetnsPair()
    {
        ip = findIp();
        // Without root or the ip tool, ready stays false and near stays empty, so the destructor
        // deletes nothing.
        if (::geteuid() != 0 || ip.empty())
            return;
        // The pid keeps names apart between test processes running at once; for example, pid 4123
        // gives namespace nbnsA4123 and interface nba4123.
        const std::string id = std::to_string(::getpid());
        near = "nbnsA" + id;
        peer = "nbnsB" + id;
        nearIf = "nba" + id;
        peerIf = "nbb" + id;
        // The && chain stops at the first failing step. A partial setup leaves ready false but
        // near set, so the destructor still tries to delete both namespaces.
        ready = run(ip + " netns add " + near) && run(ip + " netns add " + peer) &&
                run(ip + " link add " + nearIf + " netns " + near + " type veth peer name " + peerIf + " netns " +
                    peer) &&
                run(ip + " -n " + near + " addr add 10.213.7.1/24 dev " + nearIf) &&
                run(ip + " -n " + near + " link set " + nearIf + " up") &&
                run(ip + " -n " + near + " link set lo up") &&
                run(ip + " -n " + peer + " addr add 10.213.7.2/24 dev " + peerIf) &&
                run(ip + " -n " + peer + " link set " + peerIf + " up") &&
                run(ip + " -n " + peer + " link set lo up");
    }
    ~NetnsPair()
    {
        if (!near.empty()) {
            run(ip + " netns del " + near);
            run(ip + " netns del " + peer);
        }
    }

    // Runs f on a thread inside the near namespace; false when the thread
    // could not join it.
    template <class F>
    bool runNear(F f) const
    {
        bool joined = false;
        // setns changes only the calling thread's namespace, so f gets its own thread and the
        // test's main thread keeps its original network.
        std::thread worker([&] {
            const int fd = ::open(("/var/run/netns/" + near).c_str(), O_RDONLY | O_CLOEXEC);
            joined = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
            if (fd >= 0)
                ::close(fd);
            if (joined)
                f();
        });
        // Joining before returning keeps joined and everything f captured by reference valid while
        // the worker runs.
        worker.join();
        return joined;
    }

    std::string ip;
    std::string near;
    std::string peer;
    std::string nearIf;
    std::string peerIf;
    bool ready = false;
};

// nmbd answering for one NetBIOS name on the peer side; stopped by its pid.
class PeerNmbd {
public:
    PeerNmbd(const NetnsPair& pair, const std::string& netbiosName)
    {
        // Without nmbd, pid stays -1 and started() reports false.
        if (::access("/usr/sbin/nmbd", X_OK) != 0)
            return;
        char dirTemplate[] = "/tmp/nbns_nmbd_XXXXXX";
        if (::mkdtemp(dirTemplate) == nullptr)
            return;
        dir = dirTemplate;
        const std::string conf = dir + "/smb.conf";
        FILE* out = std::fopen(conf.c_str(), "w");
        if (out == nullptr)
            return;
        // Every private, lock, state, cache, pid and ncalrpc directory points into the temporary
        // directory, and the interface list names only the peer veth end.
        std::fprintf(out,
                     "[global]\nnetbios name = %s\nworkgroup = VEXALWG\ninterfaces = %s\nbind interfaces only = yes\n"
                     "private dir = %s\nlock directory = %s\nstate directory = %s\ncache directory = %s\n"
                     "pid directory = %s\nncalrpc dir = %s\nlocal master = no\ndomain master = no\n"
                     "preferred master = no\n",
                     netbiosName.c_str(), pair.peerIf.c_str(), dir.c_str(), dir.c_str(), dir.c_str(), dir.c_str(),
                     dir.c_str(), dir.c_str());
        std::fclose(out);
        const std::string log = dir + "/nmbd.out";
        // In the child, stdout and stderr go to nmbd.out and stdin comes from /dev/null before ip
        // runs nmbd in the peer namespace; a failed exec exits with 127.
        pid = ::fork();
        if (pid == 0) {
            // O_CLOEXEC closes the original descriptors at exec, while the dup2 copies on 0, 1 and
            // 2 stay open.
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const int nul = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            if (nul >= 0)
                ::dup2(nul, 0);
            ::execl(pair.ip.c_str(), "ip", "netns", "exec", pair.peer.c_str(), "/usr/sbin/nmbd", "--foreground",
                    "--no-process-group", "--debug-stdout", "-s", conf.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~PeerNmbd()
    {
        // The forked child gets SIGTERM and is then reaped by waitpid.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        if (!dir.empty())
            run("rm -rf " + dir);
    }
    // True once fork succeeded; it does not show that nmbd actually came up.
    bool started() const { return pid > 0; }
    static bool isInstalled() { return ::access("/usr/sbin/nmbd", X_OK) == 0; }
    // What nmbd has written so far.
    std::string output() const
    {
        std::ifstream in(dir + "/nmbd.out");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    pid_t pid = -1;
    std::string dir;
};

} // namespace nbns_test

#endif
