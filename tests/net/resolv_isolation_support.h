#ifndef TESTS_NET_RESOLV_ISOLATION_SUPPORT_H
#define TESTS_NET_RESOLV_ISOLATION_SUPPORT_H

// Runs one test of this binary again in a child process isolated by
// unshare(1): a private mount namespace in which our own hosts,
// nsswitch.conf and resolv.conf are bind-mounted over the system files, and
// a network namespace of its own with only loopback up (plus what the
// test's setup adds), so that no lookup or connect can leave it. The
// machine's files, name servers and networks are never consulted. The inner
// test knows it is inside by ORRIN_TEST_ISOLATED=1.

#include <gtest/gtest.h>
#include "prerequisite.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace resolv_test {

inline bool isIsolated()
{
    const char* flag = std::getenv("ORRIN_TEST_ISOLATED");
    return flag != nullptr && std::string(flag) == "1";
}

inline std::string selfPath()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    path[n] = 0;
    return std::string(path);
}

inline bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// A name server configuration whose server is loopback inside the
// namespace, where nothing answers: a DNS step fails quickly.
inline const char* refusingResolvConf()
{
    return "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n";
}

struct IsolatedRun {
    bool ran = false;     // false: isolation not possible here (skip)
    bool skipped = false; // the inner test skipped itself
    int status = -1;      // exit status of the child
    std::string output;   // its standard output and error
};

// Runs test `filter` in the isolation; networkSetup holds shell commands run
// in the new network namespace before the test.
inline IsolatedRun runIsolated(const std::string& filter, const std::string& hosts, const std::string& nsswitch,
                               const std::string& resolvConf, const std::string& networkSetup)
{
    IsolatedRun run;
    if (::geteuid() != 0 || ::access("/usr/bin/unshare", X_OK) != 0 || ::access("/etc/hosts", F_OK) != 0 ||
        ::access("/etc/nsswitch.conf", F_OK) != 0 || ::access("/etc/resolv.conf", F_OK) != 0)
        return run;
    if (::access("/usr/sbin/ip", X_OK) != 0 && ::access("/sbin/ip", X_OK) != 0)
        return run;
    char dir[] = "/tmp/orrin_resolv_XXXXXX";
    if (::mkdtemp(dir) == nullptr)
        return run;
    const std::string base(dir);
    const std::string hostsPath = base + "/hosts";
    const std::string nsswitchPath = base + "/nsswitch.conf";
    const std::string resolvPath = base + "/resolv.conf";
    const std::string scriptPath = base + "/run.sh";
    const std::string self = selfPath();
    std::string script = "set -e\n";
    script += "mount --make-rprivate / 2>/dev/null || true\n";
    script += "mount --bind '" + hostsPath + "' /etc/hosts\n";
    script += "mount --bind '" + nsswitchPath + "' /etc/nsswitch.conf\n";
    script += "mount --bind '" + resolvPath + "' /etc/resolv.conf\n";
    script += "ip link set lo up\n" + networkSetup + "\n";
    script += "export ORRIN_TEST_ISOLATED=1\n";
    script += "exec '" + self + "' --gtest_filter='" + filter + "' --gtest_also_run_disabled_tests\n";
    if (self.empty() || !writeText(hostsPath, hosts) || !writeText(nsswitchPath, nsswitch) ||
        !writeText(resolvPath, resolvConf) || !writeText(scriptPath, script)) {
        std::system(("rm -rf '" + base + "'").c_str());
        return run;
    }
    // Probe once that namespaces can be made here at all.
    if (std::system("/usr/bin/unshare -m -n true >/dev/null 2>&1") != 0) {
        std::system(("rm -rf '" + base + "'").c_str());
        return run;
    }
    const std::string command = "/usr/bin/unshare -m -n sh '" + scriptPath + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        run.output.append(chunk, n);
    const int status = ::pclose(pipe);
    run.ran = true;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::system(("rm -rf '" + base + "'").c_str());
    run.skipped = run.output.find("[  SKIPPED ] 1 test") != std::string::npos;
    // A filter that matched nothing would pass silently: insist on one test.
    if (!run.skipped && run.output.find("[  PASSED  ] 1 test") == std::string::npos)
        run.status = run.status == 0 ? 99 : run.status;
    return run;
}

} // namespace resolv_test

// Declares the outer test Suite.Name, which runs the inner test
// Suite.DISABLED_Name_inside in the isolation (name servers: the refusing
// loopback configuration) and reports its outcome. The inner body follows
// the macro and only runs there.
#define RESOLV_ISOLATED_TEST(Suite, Name, hostsText, nsswitchText, networkSetup)                                 \
    RESOLV_ISOLATED_DNS_TEST(Suite, Name, hostsText, nsswitchText, resolv_test::refusingResolvConf(), networkSetup)

// The same with a resolv.conf of the test's own.
#define RESOLV_ISOLATED_DNS_TEST(Suite, Name, hostsText, nsswitchText, resolvText, networkSetup)                  \
    static void Suite##_##Name##_body();                                                                         \
    TEST(Suite, Name)                                                                                            \
    {                                                                                                            \
        const resolv_test::IsolatedRun run = resolv_test::runIsolated(                                           \
            #Suite ".DISABLED_" #Name "_inside", hostsText, nsswitchText, resolvText, networkSetup);              \
        if (!run.ran)                                                                                            \
            MISSING_PREREQUISITE() << "needs root, unshare and ip for private mount and network namespaces";              \
        if (run.skipped && run.status == 0)                                                                      \
            MISSING_PREREQUISITE() << run.output;                                                                          \
        EXPECT_EQ(0, run.status) << run.output;                                                                  \
    }                                                                                                            \
    TEST(Suite, DISABLED_##Name##_inside)                                                                        \
    {                                                                                                            \
        if (!resolv_test::isIsolated())                                                                          \
            GTEST_SKIP() << "runs only inside the namespace its outer test makes";                               \
        Suite##_##Name##_body();                                                                                 \
    }                                                                                                            \
    static void Suite##_##Name##_body()

#endif
