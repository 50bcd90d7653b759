// RSA-2048 key generation: one thread (RsaUtil::generateKeyPair) against
// one searcher per processor on a thread pool (RsaParallelKeyGenerator),
// with OpenSSL's own generation (EVP_PKEY_keygen, one thread) beside them
// as the reference. Prints the speed-up of the parallel form and both forms
// relative to OpenSSL. Key generation time varies a lot from key to key, so
// each form makes several keys and the mean counts.
#include "orrin_rsa_parallel_key_generator.h"
#include "orrin_rsa_util.h"
#include "orrin_thread_pool.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr uint32_t BITS = 2048;
constexpr int KEYS = 12;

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

// Prints the mean time of each form and the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0)
                seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double one = seconds["single"];
        const double many = seconds["parallel"];
        const double reference = seconds["openssl"];
        std::printf("\nRSA-%u key generation, mean of %d keys each, %u processors\n", BITS, KEYS, processors());
        std::printf("  single thread   %8.3f s\n  parallel        %8.3f s\n  openssl (1 thr) %8.3f s\n", one, many,
                    reference);
        if (many > 0)
            std::printf("  parallel speed-up (single / parallel): %.2f\n", one / many);
        if (reference > 0)
            std::printf("  single / openssl: %.2f   parallel / openssl: %.2f\n", one / reference, many / reference);
    }

private:
    std::map<std::string, double> seconds;
};

} // namespace

BENCHMARK(single)->Iterations(KEYS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(parallel)->Arg(processors())->Iterations(KEYS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openssl)->Iterations(KEYS)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
