// RSA-2048 beside OpenSSL in one run: key generation in one thread
// (RsaUtil::generateKeyPair), by searchers on a thread pool
// (RsaParallelKeyGenerator: four threads, and one per processor) and by
// OpenSSL (EVP_PKEY_keygen, one thread); then the private-key operation, a
// PKCS#1 v1.5 signature of a SHA-256 digest, by RsaUtil::sign (blinded and
// checked CRT) and by EVP_PKEY_sign, both on one key that OpenSSL made.
// Prints each form's mean and the ratios beside their targets. Key
// generation time varies a lot from key to key, so each form makes several
// keys and the mean counts.
#include "orrin_alg_id.h"
#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_pkcs7_digest_info.h"
#include "orrin_rsa_parallel_key_generator.h"
#include "orrin_rsa_util.h"
#include "orrin_thread_pool.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr uint32_t BITS = 2048;
constexpr int KEYS = 12;
constexpr uint32_t PARALLEL_THREADS = 4;

// Targets: single-threaded generation no slower than OpenSSL's, four
// threads at least twice as fast as OpenSSL's single generation, and the
// private operation at least half OpenSSL's rate.
constexpr double SINGLE_TARGET = 1.0;
constexpr double PARALLEL_TARGET = 2.0;
constexpr double SIGN_TARGET = 0.5;

uint32_t processors()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

void single(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(orrin::RsaUtil::generateKeyPair(BITS));
}

void parallel(benchmark::State& state)
{
    orrin::ThreadPool pool(orrin::smart_ptr<orrin::ThreadSynchronizer>::create(), 0, 1024);
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        orrin::RsaParallelKeyGenerator generator;
        generator.setBits(BITS);
        benchmark::DoNotOptimize(generator.generate(pool, n));
    }
    state.counters["searchers"] = n;
}

void openssl(benchmark::State& state)
{
    for (auto _ : state) {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
        EVP_PKEY* key = nullptr;
        if (ctx == nullptr || EVP_PKEY_keygen_init(ctx) <= 0 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, BITS) <= 0 ||
            EVP_PKEY_keygen(ctx, &key) <= 0)
            state.SkipWithError("OpenSSL could not generate a key");
        EVP_PKEY_free(key);
        EVP_PKEY_CTX_free(ctx);
    }
}

// The key of the signature forms, made once by OpenSSL and decoded from its
// PKCS#1 DER into our structure, and a SHA-256 digest to sign.
struct SigningKey {
    EVP_PKEY* pkey = nullptr;
    orrin::Pkcs1RsaPrivateKey ours;
    uint8_t digest[32];

    SigningKey()
    {
        for (uint32_t i = 0; i < sizeof digest; ++i)
            digest[i] = uint8_t(0x5A ^ i);
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
        if (ctx == nullptr || EVP_PKEY_keygen_init(ctx) <= 0 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, BITS) <= 0 ||
            EVP_PKEY_keygen(ctx, &pkey) <= 0) {
            EVP_PKEY_CTX_free(ctx);
            return;
        }
        EVP_PKEY_CTX_free(ctx);
        unsigned char* der = nullptr;
        const int length = i2d_PrivateKey(pkey, &der);
        if (length > 0)
            ours.fromBer(orrin::cbytes(der, uint32_t(length)));
        OPENSSL_clear_free(der, size_t(length > 0 ? length : 0));
    }
    ~SigningKey() { EVP_PKEY_free(pkey); }

    static SigningKey& get()
    {
        static SigningKey key;
        return key;
    }
};

void signOurs(benchmark::State& state)
{
    SigningKey& key = SigningKey::get();
    if (key.pkey == nullptr) {
        state.SkipWithError("OpenSSL could not generate a key");
        return;
    }
    orrin::Pkcs7DigestInfo info;
    info.setDigestAlgorithm(orrin::AlgId(orrin::AlgId::SHA2_256));
    info.setDigest(orrin::Bytes(key.digest, sizeof key.digest));
    for (auto _ : state)
        benchmark::DoNotOptimize(orrin::RsaUtil::sign(info, key.ours));
}

void signOpenssl(benchmark::State& state)
{
    SigningKey& key = SigningKey::get();
    EVP_PKEY_CTX* ctx = key.pkey == nullptr ? nullptr : EVP_PKEY_CTX_new(key.pkey, nullptr);
    if (ctx == nullptr || EVP_PKEY_sign_init(ctx) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256()) <= 0) {
        EVP_PKEY_CTX_free(ctx);
        state.SkipWithError("OpenSSL could not set up the signature");
        return;
    }
    unsigned char signature[BITS / 8];
    for (auto _ : state) {
        size_t length = sizeof signature;
        if (EVP_PKEY_sign(ctx, signature, &length, key.digest, sizeof key.digest) <= 0) {
            state.SkipWithError("OpenSSL could not sign");
            break;
        }
        benchmark::DoNotOptimize(signature);
    }
    EVP_PKEY_CTX_free(ctx);
}

// Prints the mean time of each form and the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double one = find("single/");
        const double four = find("parallel/" + std::to_string(PARALLEL_THREADS) + "/");
        const double all = find("parallel/" + std::to_string(processors()) + "/");
        const double reference = find("openssl/");
        const double ours = find("signOurs");
        const double theirs = find("signOpenssl");
        std::printf("\nRSA-%u key generation, mean of %d keys each, %u processors\n", BITS, KEYS, processors());
        std::printf("  single thread        %8.3f s\n", one);
        std::printf("  parallel, %2u threads %8.3f s\n", PARALLEL_THREADS, four);
        std::printf("  parallel, %2u threads %8.3f s\n", processors(), all);
        std::printf("  openssl (1 thread)   %8.3f s\n", reference);
        printRatio("single-thread speed / openssl's", reference, one, SINGLE_TARGET);
        printRatio("4-thread speed / openssl's single", reference, four, PARALLEL_TARGET);
        printRatio("all-processor speed / openssl's single", reference, all, 0.0);
        std::printf("\nRSA-%u private operation (PKCS#1 v1.5 signature of a SHA-256 digest)\n", BITS);
        std::printf("  ours (blinded, checked CRT) %8.1f /s\n  openssl EVP_PKEY_sign       %8.1f /s\n",
                    ours > 0 ? 1 / ours : 0.0, theirs > 0 ? 1 / theirs : 0.0);
        printRatio("our rate / openssl's", theirs, ours, SIGN_TARGET);
    }

private:
    // The mean of the first run whose name starts with the prefix.
    double find(const std::string& prefix) const
    {
        for (const auto& entry : seconds) {
            if (entry.first.compare(0, prefix.size(), prefix) == 0)
                return entry.second;
        }
        return 0;
    }

    // A speed ratio from two times: reference / measured.
    static void printRatio(const char* what, double reference, double measured, double target)
    {
        if (reference <= 0 || measured <= 0) {
            std::printf("  %-40s    n/a\n", what);
            return;
        }
        const double ratio = reference / measured;
        if (target > 0)
            std::printf("  %-40s %6.2f   (target >= %.2f: %s)\n", what, ratio, target,
                        ratio >= target ? "met" : "missed");
        else
            std::printf("  %-40s %6.2f\n", what, ratio);
    }

    std::map<std::string, double> seconds;
};

} // namespace

BENCHMARK(single)->Iterations(KEYS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(parallel)->Arg(PARALLEL_THREADS)->Iterations(KEYS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(parallel)->Arg(processors())->Iterations(KEYS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openssl)->Iterations(KEYS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(signOurs)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(signOpenssl)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
