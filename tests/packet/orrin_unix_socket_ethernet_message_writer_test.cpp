/*
 * Tests UnixSocketEthernetMessageWriter: checks on the interface name, a close-on-exec packet
 * socket on loopback, and, inside a network namespace of the test's own, that frames sent on one
 * end of a veth pair match byte for byte what tcpdump captures on the other end. Without root, ip
 * or tcpdump, the tests stop and report a missing prerequisite. The veth tests must run in this
 * order: SetUp builds the namespace, startCapture waits for tcpdump to listen, inNamespace sends
 * from a thread inside the namespace, waitCapture waits for tcpdump to exit, and TearDown kills
 * any tcpdump still running and deletes the namespace.
 */
#include "frames_test_support.h"
#include "orrin_file_ostream.h"
#include "orrin_inet_address.h"
#include "orrin_ip_packets_rebuilder.h"
#include "orrin_pcap_writer.h"
#include "orrin_unix_socket_ethernet_message_writer.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using orrin::UnixSocketEthernetMessageWriter;
using namespace framestest;

namespace {

// Hands every frame to two sinks: the capture of what was sent and the wire.
class TeeWriter : public orrin::EthernetMessageWriter {
public:
    TeeWriter(orrin::EthernetMessageWriterPtr first, orrin::EthernetMessageWriterPtr second)
        : first(first), second(second)
    {
    }
    using orrin::EthernetMessageWriter::writeMessage;
    // The second sink gets a frame only after the first one accepts it, so a frame the capture
    // writer refuses never reaches the wire.
    void writeMessage(const uint8_t* frame, uint32_t length) override
    {
        first->writeMessage(frame, length);
        second->writeMessage(frame, length);
    }
    void close() override
    {
        first->close();
        second->close();
    }
    void flush() override
    {
        first->flush();
        second->flush();
    }

private:
    orrin::EthernetMessageWriterPtr first;
    orrin::EthernetMessageWriterPtr second;
};

// Succeeds only when the shell returns status 0. All output is thrown away.
bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A network namespace of the test's own with a veth pair vx0 <-> vx1 in it;
// removed with everything in it at the end.
class VethNamespaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            MISSING_PREREQUISITE() << "packet sockets and namespaces need root";
        if (!outside_tool::haveCommand("ip") || !outside_tool::haveCommand("tcpdump"))
            MISSING_PREREQUISITE() << "ip or tcpdump not installed";
        // The process id is part of the name, so test processes running at the same time get
        // separate namespaces.
        name = "vexalframes" + std::to_string(getpid());
        if (!run("ip netns add " + name))
            MISSING_PREREQUISITE() << "cannot create a network namespace here";
        // Set only after the namespace exists, so TearDown deletes only what this test created.
        created = true;
        ASSERT_TRUE(run("ip -n " + name + " link add vx0 type veth peer name vx1"));
        ASSERT_TRUE(run("ip -n " + name + " link set vx0 up"));
        ASSERT_TRUE(run("ip -n " + name + " link set vx1 up"));
    }
    void TearDown() override
    {
        // capturePid stays above 0 only while tcpdump has not been reaped.
        if (capturePid > 0) {
            kill(capturePid, SIGTERM);
            waitpid(capturePid, nullptr, 0);
        }
        if (created)
            run("ip netns del " + name);
    }

    // tcpdump on vx1 for count frames from our two MAC addresses; returns
    // once it listens.
    void startCapture(const std::string& file, uint32_t count)
    {
        const std::string err = dir.file("tcpdump.err");
        // With -c, tcpdump exits by itself after count frames. The filter keeps out any other
        // traffic on vx1.
        std::vector<std::string> args = {"ip", "netns", "exec", name, "tcpdump", "-Z", "root", "-n", "-U", "-i",
                                         "vx1", "-c", std::to_string(count), "-w", file,
                                         "ether src 02:00:00:00:00:01 or ether src 02:00:00:00:00:02"};
        std::vector<char*> argv;
        // argv points into the strings in args, so args must stay alive until the spawn.
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard error goes to a file, and the loop below polls that file.
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&capturePid, "ip", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(0, rc);
        // tcpdump says so on standard error once its socket is bound.
        for (int i = 0; i < 400; ++i) {
            const std::vector<uint8_t> text = readFile(err);
            if (std::string(text.begin(), text.end()).find("listening on") != std::string::npos)
                return;
            usleep(25000);
        }
        FAIL() << "tcpdump did not start";
    }

    // Waits for tcpdump to end by itself after its count (bounded).
    bool waitCapture()
    {
        for (int i = 0; i < 400; ++i) {
            int status = 0;
            // WNOHANG polls without blocking. The process is reaped here, so TearDown does not
            // kill it again.
            if (waitpid(capturePid, &status, WNOHANG) == capturePid) {
                capturePid = -1;
                // The capture counts only if tcpdump exited normally with status 0.
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            usleep(25000);
        }
        return false;
    }

    // Runs body on a thread that has entered the namespace.
    template <class F>
    void inNamespace(F body)
    {
        std::string failure;
        // setns changes the namespace of the calling thread only, so the test's main thread stays
        // outside. An exception is caught and turned into a message, so it does not escape the
        // worker thread.
        std::thread worker([&] {
            const std::string path = "/run/netns/" + name;
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
                failure = "cannot enter the namespace";
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            ::close(fd);
            try {
                body();
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
        // The join comes before failure is read, since the worker writes it.
        worker.join();
        ASSERT_TRUE(failure.empty()) << failure;
    }

    TempDir dir;
    std::string name;
    bool created = false;
    pid_t capturePid = -1;
};

} // namespace

TEST(UnixSocketEthernetMessageWriter, InterfaceNameIsCheckedBeforeUse)
{
    // Sixteen characters do not fit with the terminating NUL. These checks need no privilege, so
    // they run before the root check.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Interface name is too long: abcdefghijklmnop.",
                [] { UnixSocketEthernetMessageWriter w("abcdefghijklmnop"); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [] { UnixSocketEthernetMessageWriter w(nullptr); });
    if (geteuid() != 0)
        MISSING_PREREQUISITE() << "the rest needs the privilege for packet sockets";
    // Fifteen bytes fit; such an interface just does not exist.
    expectRaise(orrin::ErrorCode::NOT_FOUND, "No interface found: abcdefghijklmno.",
                [] { UnixSocketEthernetMessageWriter w("abcdefghijklmno"); });
}

TEST(UnixSocketEthernetMessageWriter, SocketIsCloseOnExecAndCloseEndsWriting)
{
    if (geteuid() != 0)
        MISSING_PREREQUISITE() << "packet sockets need root";
    UnixSocketEthernetMessageWriter writer("lo");
    EXPECT_GT(writer.getInterfaceIndex(), 0);
    // Find the packet socket among the process's descriptors.
    bool sawPacketSocket = false;
    // Looks at every descriptor from 3 to 1023. Each AF_PACKET socket found must have FD_CLOEXEC
    // set.
    for (int fd = 3; fd < 1024; ++fd) {
        int type = 0;
        socklen_t length = sizeof(type);
        int domain = 0;
        socklen_t domainLength = sizeof(domain);
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 &&
            getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &domainLength) == 0 && domain == AF_PACKET) {
            sawPacketSocket = true;
            EXPECT_NE(0, fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
        }
    }
    EXPECT_TRUE(sawPacketSocket);
    writer.flush();
    writer.close();
    const uint8_t frame[60] = {};
    // Once closed, the writer refuses to send.
    expectRaise(orrin::ErrorCode::NOT_OPEN, "Socket not opened.", [&] { writer.writeMessage(frame, sizeof(frame)); });
}

TEST_F(VethNamespaceTest, PeerSeesExactlyTheFramesOfTheCapture)
{
    const std::string sentPath = dir.file("sent.pcap");
    const std::string seenPath = dir.file("seen.pcap");
    // Handshake 3, client data 2 segments + ACKs 4, server data 2, UDP 2, shutdown 4.
    const uint32_t count = 3 + 4 + 2 + 2 + 4;
    startCapture(seenPath, count);
    // A failure inside startCapture only leaves that helper, so the test has to stop here by
    // itself.
    if (HasFatalFailure())
        return;
    inNamespace([&] {
        auto wire = orrin::smart_ptr<UnixSocketEthernetMessageWriter>::create("vx0");
        auto file = orrin::smart_ptr<orrin::FileOstream>::create(orrin::String(sentPath.c_str()), "cw", false);
        auto pcap = orrin::smart_ptr<orrin::PcapWriter>::create(file, 1700000000);
        auto tee = orrin::smart_ptr<TeeWriter>::create(pcap, wire);
        orrin::IpPacketsRebuilder builder(tee, orrin::cbytes(CLIENT_MAC, 6), orrin::cbytes(SERVER_MAC, 6));
        builder.setClient(endpoint("192.0.2.1", 40000));
        builder.setServer(endpoint("192.0.2.2", 8080));
        std::vector<uint8_t> data(2000, 0x61);
        builder.writeTcpHandshake();
        builder.writeTcpPayload(orrin::IpPacketsRebuilder::CLIENT, data.data(), 2000);
        builder.writeTcpPayload(orrin::IpPacketsRebuilder::SERVER, data.data(), 99);
        builder.setClient(endpoint("192.0.2.1", 40001));
        builder.writeUdpPacket(orrin::IpPacketsRebuilder::CLIENT, data.data(), 1);
        builder.setClient(endpoint("192.0.2.1", 40000));
        builder.writeTcpShutdown(orrin::IpPacketsRebuilder::SERVER);
        builder.setServer(endpoint("2001:db8::2", 8080));
        builder.setClient(endpoint("2001:db8::1", 40000));
        // 1452 + 8 + 40 = 1500, so this IPv6 datagram exactly fills the standard Ethernet MTU.
        builder.writeUdpPacket(orrin::IpPacketsRebuilder::SERVER, data.data(), 1452);
        // Closing the tee closes the pcap writer, which writes out the file, and then the wire
        // writer.
        tee->close();

        // A frame the interface cannot carry is refused by the kernel.
        auto again = orrin::smart_ptr<UnixSocketEthernetMessageWriter>::create("vx0");
        std::vector<uint8_t> huge(4000, 0);
        expectRaise(orrin::ErrorCode::SEND_FAILED, nullptr, [&] { again->writeMessage(huge.data(), 4000); });
    });
    ASSERT_TRUE(waitCapture()) << "tcpdump did not see all frames";

    std::vector<PcapRecord> sent, seen;
    ASSERT_TRUE(readPcap(readFile(sentPath), sent));
    ASSERT_TRUE(readPcap(readFile(seenPath), seen));
    ASSERT_EQ(count, sent.size());
    // Both captures must hold the same number of frames, in the same order, and each pair must
    // match byte for byte.
    ASSERT_EQ(sent.size(), seen.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].frame, seen[i].frame) << "frame " << i;
}

TEST_F(VethNamespaceTest, UnknownInterfaceInTheNamespace)
{
    inNamespace([&] {
        expectRaise(orrin::ErrorCode::NOT_FOUND, "No interface found: vx9.",
                    [] { UnixSocketEthernetMessageWriter w("vx9"); });
        // vx1 exists only inside the namespace, which shows that interface lookup happens in the
        // thread's own namespace.
        UnixSocketEthernetMessageWriter w("vx1");
        EXPECT_GT(w.getInterfaceIndex(), 0);
    });
}
