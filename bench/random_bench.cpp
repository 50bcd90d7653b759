// The Mersenne Twister filling a buffer against std::mt19937 filling the
// same buffer word by word, random text against the bytes it is made of, and
// the cryptographic source for scale. Ratio benchmarks report orrin / std.
#include "orrin_char_attr.h"
#include "orrin_mt_randomizer.h"
#include "orrin_secure_randomizer.h"
#include "orrin_stringify_randomizer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Returns 5489, the same value the std::mt19937 reference is constructed with, so both engines
// start from one seed value.
class FixedSeed : public orrin::RandomSeedGenerator {
public:
    uint32_t generate() override { return 5489; }
};

orrin::RandomSeedGeneratorPtr seed()
{
    // Each call creates a new generator, so every randomizer owns its own.
    return orrin::RandomSeedGeneratorPtr(orrin::smart_ptr<FixedSeed>::create());
}

// Copies each 32-bit word in native byte order. The final word may be cut short: for length 6, i=0
// copies 4 bytes and i=4 copies the first 2 bytes of the next word.
void fillStd(std::mt19937& mt, uint8_t* buffer, size_t length)
{
    for (size_t i = 0; i < length; i += 4) {
        uint32_t w = mt();
        std::memcpy(buffer + i, &w, length - i < 4 ? length - i : 4);
    }
}

void BM_Mt_Fill_ratio(benchmark::State& state)
{
    size_t n = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> buffer(n);
    orrin::MtRandomizer ours(seed());
    std::mt19937 reference(5489);
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, referenceTime{};
    // Both fills run inside each iteration, timed separately with steady_clock. Slow spells
    // therefore hit both sides, and the counter is the ratio of the two sums.
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        ours.generate(buffer.data(), static_cast<uint32_t>(n));
        // Keeps the fill from being dropped before the timestamp is taken.
        benchmark::DoNotOptimize(buffer.data());
        Clock::time_point t1 = Clock::now();
        fillStd(reference, buffer.data(), n);
        benchmark::DoNotOptimize(buffer.data());
        oursTime += t1 - t0;
        referenceTime += Clock::now() - t1;
    }
    state.counters["orrin_over_std"] =
        static_cast<double>(oursTime.count()) / static_cast<double>(referenceTime.count());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_Stringify(benchmark::State& state)
{
    // The buffer size is fixed at 4096 bytes, so only the mask varies between runs.
    size_t n = 4096;
    std::vector<uint8_t> buffer(n);
    orrin::RandomizerPtr source(orrin::smart_ptr<orrin::MtRandomizer>::create(seed()));
    // range(0) is a CharAttr mask, one of the three registered below, which selects the character
    // classes of the output.
    orrin::StringifyRandomizer text(source, static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        text.generate(buffer.data(), static_cast<uint32_t>(n));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_Secure_Fill(benchmark::State& state)
{
    // Has no ratio; it gives a scale for the cryptographic source at 32 and 4096 bytes.
    size_t n = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> buffer(n);
    orrin::SecureRandomizer secure;
    for (auto _ : state) {
        secure.generate(buffer.data(), static_cast<uint32_t>(n));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

} // namespace

BENCHMARK(BM_Mt_Fill_ratio)->Arg(64)->Arg(4096);
BENCHMARK(BM_Stringify)->Arg(orrin::CharAttr::DIGIT)->Arg(orrin::CharAttr::SPACE | orrin::CharAttr::DIGIT)
    ->Arg(orrin::CharAttr::UPPER | orrin::CharAttr::LOWER);
BENCHMARK(BM_Secure_Fill)->Arg(32)->Arg(4096);
