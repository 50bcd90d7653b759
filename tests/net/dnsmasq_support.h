#ifndef TESTS_NET_DNSMASQ_SUPPORT_H
#define TESTS_NET_DNSMASQ_SUPPORT_H

// A real DNS server for the resolver tests: dnsmasq on 127.0.0.1:53 inside
// the private network namespace of an isolated test, serving a hosts file
// of the test's own and answering NXDOMAIN for every other name under
// "test". Its query log lets a test count the exchanges.

#include "orrin_event_waiter.h"
#include "orrin_inet_async_name_resolver.h"
#include "orrin_platform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dnsmasq_test {

inline const char* dnsmasqPath()
{
    return ::access("/usr/sbin/dnsmasq", X_OK) == 0 ? "/usr/sbin/dnsmasq" : nullptr;
}

class Dnsmasq {
public:
    explicit Dnsmasq(const std::string& hosts)
    {
        char dir[] = "/tmp/orrin_dnsmasq_XXXXXX";
        if (dnsmasqPath() == nullptr || ::mkdtemp(dir) == nullptr)
            return;
        base = dir;
        std::ofstream(base + "/hosts") << hosts;
        std::ofstream(base + "/log");
        pid = ::fork();
        if (pid == 0) {
            // Dies with the test even when the test crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Never hold the test's output pipe: its reader waits for every
            // writer to close.
            std::freopen("/dev/null", "w", stdout);
            std::freopen((base + "/out").c_str(), "w", stderr);
            const std::string hostsArg = "--addn-hosts=" + base + "/hosts";
            const std::string logArg = "--log-facility=" + base + "/log";
            ::execl(dnsmasqPath(), "dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--port=53",
                    "--listen-address=127.0.0.1", "--bind-interfaces", "--no-resolv", "--no-hosts",
                    "--local=/test/", "--local-ttl=300", "--user=root", "--group=root", "--pid-file=", "--log-queries",
                    hostsArg.c_str(), logArg.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready once it has logged its start-up (it binds before that).
        for (int i = 0; i < 200 && pid > 0; ++i) {
            if (log().find("started") != std::string::npos) {
                ready = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~Dnsmasq()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (!base.empty())
            std::system(("rm -rf '" + base + "'").c_str());
    }
    bool isReady() const { return ready; }
    static bool isInstalled() { return dnsmasqPath() != nullptr; }
    // Its query log and what it said on standard error.
    std::string output() const
    {
        std::ifstream err(base + "/out");
        std::stringstream text;
        text << log() << "---\n" << err.rdbuf();
        return text.str();
    }
    std::string log() const
    {
        std::ifstream in(base + "/log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Queries logged for "query[TYPE] name ".
    size_t countQueries(const std::string& type, const std::string& name) const
    {
        const std::string needle = "query[" + type + "] " + name + " ";
        const std::string text = log();
        size_t count = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++count;
        return count;
    }

private:
    std::string base;
    pid_t pid = -1;
    bool ready = false;
};

// Drives a resolver on the monotonic clock, waiting each round exactly
// until its next deadline or event; returns its final result.
inline bool driveResolver(orrin::InetAsyncNameResolver& resolver, orrin::SocketAddrInfoArray* results, int family,
                          const char* name, uint32_t* rounds = nullptr)
{
    const bool* result = resolver.start(results, orrin::Platform::getMonotonicMsec(), family, 1, 0, 514,
                                        orrin::String(name));
    orrin::EventWaiter waiter;
    uint32_t count = 0;
    while (result == nullptr && count < 10000) {
        waiter.reset();
        resolver.registerEvents(waiter);
        waiter.wait(resolver.getTimeout(orrin::Platform::getMonotonicMsec()), nullptr);
        result = resolver.process(results, orrin::Platform::getMonotonicMsec(), waiter);
        ++count;
    }
    if (rounds != nullptr)
        *rounds = count;
    return result != nullptr && *result;
}

} // namespace dnsmasq_test

#endif
