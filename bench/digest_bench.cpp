// Our digests beside OpenSSL's EVP digests on the same buffers, one-shot
// (init, update, finish) per iteration. After the usual table it prints, for
// each algorithm and size, our throughput as a fraction of OpenSSL's.
// SHA-1 and SHA-256 run twice on our side: through the SHA instructions when
// the processor has them, and forced onto the portable code.

#include "bench_support.h"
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

// Each size is registered as an Arg and also passed to the reporter as its size list.
const size_t SIZES[] = {64, 1024, 65536};

std::vector<uint8_t> buffer(size_t length)
{
    std::vector<uint8_t> v(length);
    for (size_t i = 0; i < length; ++i)
        v[i] = static_cast<uint8_t>(i * 131 + 7);
    return v;
}

// The hasher is made once and reused. Each iteration calls init again, so the loop times init, one
// update and finish.
void ours(benchmark::State& state, std::function<std::unique_ptr<orrin::Hasher>()> make, bool extensions)
{
    const auto data = buffer(static_cast<size_t>(state.range(0)));
    auto h = make();
    // The switch is process-wide, so it is restored to enabled after the loop and later runs do
    // not stay on the portable code.
    orrin::ShaExtensions::setEnabled(extensions);
    // 64 bytes holds the largest digest timed here, SHA-512's.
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
    // Either fetch can fail. Both objects are freed before skipping, since OpenSSL's free calls
    // accept null.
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

// name labels our runs and the reporter rows, and opensslName is the EVP fetch name.
// usesExtensions marks the algorithms that may get a portable run, and make builds a new hasher.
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
        // The portable run is registered only for algorithms marked usesExtensions, and only when
        // ShaExtensions::supported() is true. MD5 and SHA512 never get one.
        if (a.usesExtensions && orrin::ShaExtensions::supported())
            addSizes(benchmark::RegisterBenchmark((std::string("orrin-portable/") + a.name).c_str(), ours, a.make,
                                                  false));
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    // The reporter rows follow ALGORITHMS order by name, and each name must match the suffix used
    // in registerAll.
    std::vector<std::string> names;
    for (const Algorithm& a : ALGORITHMS)
        names.push_back(a.name);
    bench_support::ThroughputRatioReporter reporter(names, {std::begin(SIZES), std::end(SIZES)}, "algorithm", 10);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
