// Our digests beside OpenSSL's EVP digests on the same buffers, one-shot
// (init, update, finish) per iteration. After the usual table it prints, for
// each algorithm and size, our throughput as a fraction of OpenSSL's.
// SHA-1 and SHA-256 run twice on our side: through the SHA instructions when
// the processor has them, and forced onto the portable code.

#include "orrin_md5_hasher.h"
#include "orrin_sha1_hasher.h"
#include "orrin_sha2_hasher.h"
#include "orrin_sha_extensions.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const size_t SIZES[] = {64, 1024, 65536};

std::vector<uint8_t> buffer(size_t length)
{
    std::vector<uint8_t> v(length);
    for (size_t i = 0; i < length; ++i)
        v[i] = static_cast<uint8_t>(i * 131 + 7);
    return v;
}

void ours(benchmark::State& state, std::function<std::unique_ptr<orrin::Hasher>()> make, bool extensions)
{
    const auto data = buffer(static_cast<size_t>(state.range(0)));
    auto h = make();
    orrin::ShaExtensions::setEnabled(extensions);
    uint8_t out[64];
    for (auto _ : state) {
        h->init();
        h->update(data.data(), static_cast<uint32_t>(data.size()));
        h->finish(out, sizeof out);
        benchmark::DoNotOptimize(out);
    }
    orrin::ShaExtensions::setEnabled(true);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void openssl(benchmark::State& state, const char* name)
{
    const auto data = buffer(static_cast<size_t>(state.range(0)));
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (md == nullptr || ctx == nullptr) {
        state.SkipWithError("OpenSSL digest unavailable");
        EVP_MD_CTX_free(ctx);
        EVP_MD_free(md);
        return;
    }
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned int outLength = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(ctx, md, nullptr);
        EVP_DigestUpdate(ctx, data.data(), data.size());
        EVP_DigestFinal_ex(ctx, out, &outLength);
        benchmark::DoNotOptimize(out);
    }
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

struct Algorithm {
    const char* name;
    const char* opensslName;
    bool usesExtensions;
    std::function<std::unique_ptr<orrin::Hasher>()> make;
};

const Algorithm ALGORITHMS[] = {
    {"MD5", "MD5", false, [] { return std::make_unique<orrin::Md5Hasher>(); }},
    {"SHA1", "SHA1", true, [] { return std::make_unique<orrin::Sha1Hasher>(); }},
    {"SHA256", "SHA256", true, [] { return std::make_unique<orrin::Sha2Hasher>(256); }},
    {"SHA512", "SHA512", false, [] { return std::make_unique<orrin::Sha2Hasher>(512); }},
};

void registerAll()
{
    for (const Algorithm& a : ALGORITHMS) {
        auto addSizes = [](benchmark::internal::Benchmark* b) {
            for (size_t size : SIZES)
                b->Arg(static_cast<int64_t>(size));
        };
        addSizes(benchmark::RegisterBenchmark((std::string("openssl/") + a.name).c_str(), openssl, a.opensslName));
        addSizes(benchmark::RegisterBenchmark((std::string("orrin/") + a.name).c_str(), ours, a.make, true));
        if (a.usesExtensions && orrin::ShaExtensions::supported())
            addSizes(benchmark::RegisterBenchmark((std::string("orrin-portable/") + a.name).c_str(), ours, a.make,
                                                  false));
    }
}

// Keeps each run's throughput by name, then prints ours over OpenSSL's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (!run.error_occurred && it != run.counters.end())
                throughput[run.benchmark_name()] = it->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nthroughput relative to OpenSSL (1.00 = equal, higher is faster)\n");
        std::printf("%-10s %8s %10s %10s %10s\n", "algorithm", "bytes", "openssl", "orrin", "portable");
        for (const Algorithm& a : ALGORITHMS) {
            for (size_t size : SIZES) {
                const std::string suffix = std::string(a.name) + "/" + std::to_string(size);
                const double reference = value("openssl/" + suffix);
                if (reference <= 0)
                    continue;
                std::printf("%-10s %8zu %8.0fMB %10.2f", a.name, size, reference / 1e6,
                            value("orrin/" + suffix) / reference);
                const double portable = value("orrin-portable/" + suffix);
                if (portable > 0)
                    std::printf(" %10.2f", portable / reference);
                std::printf("\n");
            }
        }
    }

private:
    double value(const std::string& name) const
    {
        const auto it = throughput.find(name);
        return it == throughput.end() ? 0 : it->second;
    }

    std::map<std::string, double> throughput;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
