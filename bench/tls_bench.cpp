// Complete TLS conversations per second, as vexal writes them: the TCP
// handshake, the TLS handshake of an in-process client and server on the
// run's server context, one request and one answer, the client's closing
// alert and the TCP shutdown, every record written as TCP frames into a
// pcap capture held in memory.
//
// EngineKey is the conversation as vexal has it, the server's private-key
// operations running in our own RSA code through the OpenSSL engine;
// NativeKey is the same local session with the same RSA-2048 key as
// OpenSSL's own key object, each the best of three runs of two seconds.
// EngineKeyNewContext makes a server context per conversation, to show what
// a context costs. The end prints the rates,
// the engine's over the native key's (target: at least 0.6), and the rate
// of python3's ssl module running the same conversations over memory BIOs
// on one core with the same certificate and key, writing no frames (target:
// the engine at least as fast). Both run on the same core: the benchmark
// keeps itself to the core it starts on and runs python there too, so that
// neither side meets another core's neighbours or moves between cores
// mid-run; and their runs alternate, the best of each counting, so that a
// slow minute of a shared machine does not fall on one side only. It also
// prints how long the credential takes to make (RSA-2048 key generation and
// the self-signed certificate), which is what a run of a single TLS
// conversation costs beyond that conversation.
#include "bench_support.h"

#include "orrin_bytes_ostream.h"
#include "orrin_inet_addr_port.h"
#include "orrin_intell_pki_entity.h"
#include "orrin_ip_packets_rebuilder.h"
#include "orrin_openssl_local_session.h"
#include "orrin_openssl_server_context.h"
#include "orrin_openssl_system.h"
#include "orrin_openssl_util.h"
#include "orrin_pcap_writer.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t REQUEST_SIZE = 200;
constexpr uint32_t ANSWER_SIZE = 2000;
// The length of one run beside python, and how many alternate.
constexpr int RUN_SECONDS = 2;
constexpr int ALTERNATIONS = 3;

// The run's credential made as vexal makes it, the time that took, and the
// same key as an OpenSSL key object.
struct Credential {
    orrin::PrivateX509Cert privateCert;
    double seconds = 0;
    EVP_PKEY* nativeKey = nullptr;

    Credential()
    {
        orrin::OpensslSystem::initialize();
        const auto start = std::chrono::steady_clock::now();
        orrin::IntellPkiEntity keyHolder;
        keyHolder.generateKeyPair("RSA", 2048);
        privateCert = keyHolder.createSelfSignedEntity(",1y").getPrivateCert();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const orrin::Bytes pkcs8 = privateCert.getPrivateKey()->exportKey();
        const unsigned char* at = pkcs8.data();
        nativeKey = d2i_AutoPrivateKey(nullptr, &at, static_cast<long>(pkcs8.length()));
    }
    ~Credential() { EVP_PKEY_free(nativeKey); }
    Credential(const Credential&) = delete;
    Credential& operator=(const Credential&) = delete;

    static const Credential& shared()
    {
        static const Credential credential;
        return credential;
    }
};

// What each TLS peer writes becomes TCP data of its side.
class FrameWatcher : public orrin::TwoWayIoWatcher {
public:
    explicit FrameWatcher(orrin::IpPacketsRebuilder& rebuilder) : rebuilder(rebuilder) {}
    void onServerWrite(const uint8_t* data, uint32_t length) override
    {
        rebuilder.writeTcpPayload(orrin::IpPacketsRebuilder::SERVER, data, length);
    }
    void onClientWrite(const uint8_t* data, uint32_t length) override
    {
        rebuilder.writeTcpPayload(orrin::IpPacketsRebuilder::CLIENT, data, length);
    }

private:
    orrin::IpPacketsRebuilder& rebuilder;
};

// One whole conversation on a new context made by makeContext; returns the
// capture's size.
template <typename MakeContext>
uint64_t converse(MakeContext makeContext)
{
    static const uint8_t clientMac[6] = {2, 0, 0, 0, 0, 1};
    static const uint8_t serverMac[6] = {2, 0, 0, 0, 0, 2};
    static const uint8_t clientIp[4] = {192, 0, 2, 1};
    static const uint8_t serverIp[4] = {192, 0, 2, 2};
    static const std::vector<uint8_t> request(REQUEST_SIZE, 'q');
    static const std::vector<uint8_t> answer(ANSWER_SIZE, 'a');

    auto capture = orrin::smart_ptr<orrin::BytesOstream>::create();
    auto pcap = orrin::smart_ptr<orrin::PcapWriter>::create(capture, 1700000000);
    orrin::IpPacketsRebuilder rebuilder(pcap, orrin::cbytes(clientMac, 6), orrin::cbytes(serverMac, 6));
    rebuilder.setClient(orrin::InetAddrPort(orrin::Bytes(clientIp, 4), 40000));
    rebuilder.setServer(orrin::InetAddrPort(orrin::Bytes(serverIp, 4), 443));

    rebuilder.writeTcpHandshake();
    orrin::OpensslLocalSession session(makeContext());
    session.setWatcher(orrin::TwoWayIoWatcherPtr(new FrameWatcher(rebuilder)));
    session.handshake();
    session.writeFromClient(request.data(), REQUEST_SIZE);
    session.writeFromServer(answer.data(), ANSWER_SIZE);
    session.shutdownFromClient();
    rebuilder.writeTcpShutdown(orrin::IpPacketsRebuilder::CLIENT);
    pcap->close();
    return capture->getBytes()->length();
}

orrin::OpensslServerContextPtr engineContext()
{
    orrin::OpensslServerContextPtr context(new orrin::OpensslServerContext(orrin::OpensslDefs::SERVER_TLS));
    context->setServerCredential(Credential::shared().privateCert);
    return context;
}

orrin::OpensslServerContextPtr nativeContext()
{
    const Credential& credential = Credential::shared();
    orrin::OpensslServerContextPtr context(new orrin::OpensslServerContext(orrin::OpensslDefs::SERVER_TLS));
    context->setServerCredential(credential.privateCert.getCert(), credential.nativeKey);
    return context;
}

template <typename MakeContext>
void runConversations(benchmark::State& state, MakeContext makeContext)
{
    Credential::shared();
    uint64_t bytes = 0;
    for (auto _ : state)
        bytes += converse(makeContext);
    state.counters["conversations/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// Every conversation on one context made before the first, as in a run.
template <typename MakeContext>
void runOnOneContext(benchmark::State& state, MakeContext makeContext)
{
    Credential::shared();
    const orrin::OpensslServerContextPtr context = makeContext();
    runConversations(state, [&] { return context; });
}

void EngineKey(benchmark::State& state)
{
    runOnOneContext(state, engineContext);
}
BENCHMARK(EngineKey)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(3);

void NativeKey(benchmark::State& state)
{
    runOnOneContext(state, nativeContext);
}
BENCHMARK(NativeKey)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(3);

void EngineKeyNewContext(benchmark::State& state)
{
    runConversations(state, engineContext);
}
BENCHMARK(EngineKeyNewContext)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Writes the credential's certificate and key as PEM files for python (the
// key file readable by its owner only) and removes them again.
struct PemFiles {
    std::string cert;
    std::string key;

    PemFiles()
    {
        char dir[] = "/tmp/tls_bench.XXXXXX";
        if (mkdtemp(dir) == nullptr)
            return;
        cert = std::string(dir) + "/cert.pem";
        key = std::string(dir) + "/key.pem";
        const Credential& credential = Credential::shared();
        X509* x509 = orrin::OpensslUtil::toOpensslCert(credential.privateCert.getCert());
        FILE* out = std::fopen(cert.c_str(), "w");
        if (out != nullptr) {
            PEM_write_X509(out, x509);
            std::fclose(out);
        }
        X509_free(x509);
        const mode_t old = umask(077);
        out = std::fopen(key.c_str(), "w");
        umask(old);
        if (out != nullptr) {
            PEM_write_PrivateKey(out, credential.nativeKey, nullptr, nullptr, 0, nullptr, nullptr);
            std::fclose(out);
        }
    }
    ~PemFiles()
    {
        if (cert.empty())
            return;
        ::unlink(cert.c_str());
        ::unlink(key.c_str());
        ::rmdir(cert.substr(0, cert.rfind('/')).c_str());
    }
};

// Keeps the process on the core it runs on now and returns that core, or
// -1 (the process left as it was) when it cannot.
int stayOnThisCore()
{
    const int core = sched_getcpu();
    if (core < 0)
        return -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    return sched_setaffinity(0, sizeof(one), &one) == 0 ? core : -1;
}

// python3's ssl module running the conversations over memory BIOs, on a
// given core (core 0 when negative): its script and the credential's files
// are written once, each rate() is one run of about two seconds.
class PythonConversations {
public:
    explicit PythonConversations(int core) : core(core < 0 ? 0 : core)
    {
        if (access("/usr/bin/python3", X_OK) != 0 || pem.cert.empty())
            return;
        char name[] = "/tmp/tls_bench_py.XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            return;
        const std::string text = script();
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (written)
            path = name;
        else
            ::unlink(name);
    }
    ~PythonConversations()
    {
        if (!path.empty())
            ::unlink(path.c_str());
    }
    PythonConversations(const PythonConversations&) = delete;
    PythonConversations& operator=(const PythonConversations&) = delete;

    // Conversations per second of one run, or a negative number when python
    // is missing or failed.
    double rate() const
    {
        if (path.empty())
            return -1;
        const std::string command = "taskset -c " + std::to_string(core) + " /usr/bin/python3 " + path + " " +
                                    pem.cert + " " + pem.key + " 2>/dev/null || /usr/bin/python3 " + path + " " +
                                    pem.cert + " " + pem.key;
        double value = -1;
        return bench_support::commandNumbers(command, &value, 1) ? value : -1;
    }

private:
    static std::string script()
    {
        return
            "import ssl, sys, time\n"
            "server = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
            "server.load_cert_chain(sys.argv[1], sys.argv[2])\n"
            "client = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)\n"
            "client.check_hostname = False\n"
            "client.verify_mode = ssl.CERT_NONE\n"
            "request = b'q' * " + std::to_string(REQUEST_SIZE) + "\n"
            "answer = b'a' * " + std::to_string(ANSWER_SIZE) + "\n"
            "def pump(src, dst):\n"
            "    data = src.read()\n"
            "    if data:\n"
            "        dst.write(data)\n"
            "def step(obj, call):\n"
            "    try:\n"
            "        call()\n"
            "        return True\n"
            "    except (ssl.SSLWantReadError, ssl.SSLWantWriteError):\n"
            "        return False\n"
            "def read(obj, n):\n"
            "    got = b''\n"
            "    while len(got) < n:\n"
            "        got += obj.read(n - len(got))\n"
            "    return got\n"
            "def converse():\n"
            "    c2s, s2c = ssl.MemoryBIO(), ssl.MemoryBIO()\n"
            "    cin, sin = ssl.MemoryBIO(), ssl.MemoryBIO()\n"
            "    c = client.wrap_bio(cin, c2s)\n"
            "    s = server.wrap_bio(sin, s2c, server_side=True)\n"
            "    cdone = sdone = False\n"
            "    while not (cdone and sdone):\n"
            "        if not cdone:\n"
            "            cdone = step(c, c.do_handshake)\n"
            "        pump(c2s, sin)\n"
            "        if not sdone:\n"
            "            sdone = step(s, s.do_handshake)\n"
            "        pump(s2c, cin)\n"
            "    c.write(request)\n"
            "    pump(c2s, sin)\n"
            "    assert read(s, len(request)) == request\n"
            "    pump(s2c, cin)\n"
            "    s.write(answer)\n"
            "    pump(s2c, cin)\n"
            "    assert read(c, len(answer)) == answer\n"
            "    pump(c2s, sin)\n"
            "    step(c, c.unwrap)\n"
            "    pump(c2s, sin)\n"
            "    step(s, s.unwrap)\n"
            "converse()\n"
            "n, start = 0, time.perf_counter()\n"
            "while time.perf_counter() - start < " + std::to_string(RUN_SECONDS) + ":\n"
            "    converse()\n"
            "    n += 1\n"
            "print(n / (time.perf_counter() - start))\n";
    }

    const int core;
    PemFiles pem;
    std::string path;
};

// Conversations per second of the engine-backed key on one context for
// about RUN_SECONDS.
double engineRate(const orrin::OpensslServerContextPtr& context)
{
    converse([&] { return context; });
    uint64_t count = 0;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::duration<double> elapsed(0);
    while (elapsed.count() < RUN_SECONDS) {
        converse([&] { return context; });
        ++count;
        elapsed = std::chrono::steady_clock::now() - start;
    }
    return static_cast<double>(count) / elapsed.count();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int core = stayOnThisCore();
    bench_support::CounterReporter reporter("conversations/s");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The best of three runs each, as python's figure below is.
    const double engine = reporter.value("EngineKey/min_time:2.000/repeats:3/real_time");
    const double native = reporter.value("NativeKey/min_time:2.000/repeats:3/real_time");
    const double newContext = reporter.value("EngineKeyNewContext/min_time:2.000/real_time");
    std::printf("\ncredential (RSA-2048 key pair and self-signed certificate): %.3f s, once per run\n",
                Credential::shared().seconds);
    if (engine > 0)
        std::printf("engine-backed key: %.0f conversations/s (%.2f ms each)\n", engine, 1000 / engine);
    if (engine > 0 && native > 0)
        std::printf("native OpenSSL key: %.0f conversations/s; engine / native = %.2f (target >= 0.60)\n", native,
                    engine / native);
    if (newContext > 0)
        std::printf("engine-backed key, a new server context per conversation: %.0f conversations/s\n", newContext);
    // Beside python, runs of each alternate on this core, so that a slow
    // minute of the machine falls on both sides alike; the best of each.
    const PythonConversations python(core);
    const orrin::OpensslServerContextPtr context = engineContext();
    double ours = 0;
    double theirs = -1;
    for (int round = 0; round < ALTERNATIONS; ++round) {
        ours = std::max(ours, engineRate(context));
        theirs = std::max(theirs, python.rate());
    }
    if (theirs > 0)
        std::printf("alternated on core %d, best of %d runs of %d s each: engine-backed key %.0f conversations/s, "
                    "python3 ssl over memory BIOs (no frames) %.0f conversations/s; engine / python = %.3f "
                    "(target >= 1.000)\n",
                    core, ALTERNATIONS, RUN_SECONDS, ours, theirs, ours / theirs);
    else
        std::printf("python3 ssl: not measured\n");
    return 0;
}
