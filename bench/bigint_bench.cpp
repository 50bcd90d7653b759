// Big-integer speed beside OpenSSL's BIGNUM on the same numbers: a 2048-bit
// modular exponentiation with a full-length (private) exponent, and 1024-bit
// prime generation. Each of our benchmarks also times OpenSSL for the same
// number of iterations and reports the ratio ours / OpenSSL ("x_openssl").
// The pair of 1024-bit exponentiations is the core of an RSA-2048 private
// operation with the Chinese remainder theorem; OpenSSL runs it as one
// interleaved pair too.
#include "orrin_big_int_core.h"
#include "orrin_system.h"
#include "orrin_prime_generator.h"

#include <benchmark/benchmark.h>
#include <openssl/bn.h>

#include <chrono>
#include <vector>

namespace {

using orrin::BigIntCore;

// One random 2048-bit modulus, exponent and base, held both as BigIntCore and as OpenSSL BIGNUMs,
// so that both libraries exponentiate exactly the same numbers.
struct Operands {
    BigIntCore base, exponent, modulus;
    BIGNUM* bnBase;
    BIGNUM* bnExponent;
    BIGNUM* bnModulus;

    Operands()
    {
        // Bit 2047 fixes the length at exactly 2048 bits, and bit 0 makes the modulus odd, as
        // Montgomery multiplication requires.
        modulus.randBits(2048).setBit(2047).setBit(0);
        exponent.randBits(2048).setBit(2047);
        base.randBits(2048);
        // The base is reduced so that it lies below the modulus, as it would in a real
        // exponentiation.
        base = base.mod(modulus);
        bnBase = toBignum(base);
        bnExponent = toBignum(exponent);
        bnModulus = toBignum(modulus);
    }
    ~Operands()
    {
        BN_free(bnBase);
        BN_free(bnExponent);
        BN_free(bnModulus);
    }

    // The value crosses to OpenSSL as unsigned big-endian bytes, the form BN_bin2bn reads; every
    // operand here is non-negative, so no sign is lost.
    static BIGNUM* toBignum(const BigIntCore& v)
    {
        std::vector<uint8_t> bytes(v.getByteLength(false));
        uint32_t n = uint32_t(bytes.size());
        v.getUnsignedBeBytes(bytes.data(), n);
        return BN_bin2bn(bytes.data(), int(n), nullptr);
    }
};

// A function-local static is built on first use, so the random operands are drawn once and shared
// by every benchmark and every OpenSSL timing in the run.
const Operands& operands()
{
    static Operands o;
    return o;
}

// Two odd 1024-bit moduli with full-length exponents and bases below them.
struct PairOperands {
    BigIntCore base[2], exponent[2], modulus[2];
    // Per pair member i: bn[i][0] is the base, bn[i][1] the exponent, bn[i][2] the modulus.
    BIGNUM* bn[2][3];
    // The Montgomery contexts are set up once here, so their setup cost is never part of a timed
    // loop.
    BN_MONT_CTX* mont[2];

    PairOperands()
    {
        BN_CTX* ctx = BN_CTX_new();
        for (int i = 0; i < 2; ++i) {
            modulus[i].randBits(1024).setBit(1023).setBit(0);
            exponent[i].randBits(1024).setBit(1023);
            // As a private exponent is: its temporaries are wiped.
            exponent[i].setSecure(true);
            base[i].randBits(1024);
            base[i] = base[i].mod(modulus[i]);
            bn[i][0] = Operands::toBignum(base[i]);
            bn[i][1] = Operands::toBignum(exponent[i]);
            bn[i][2] = Operands::toBignum(modulus[i]);
            mont[i] = BN_MONT_CTX_new();
            BN_MONT_CTX_set(mont[i], bn[i][2], ctx);
        }
        BN_CTX_free(ctx);
    }
    ~PairOperands()
    {
        for (int i = 0; i < 2; ++i) {
            for (BIGNUM* b : bn[i])
                BN_free(b);
            BN_MONT_CTX_free(mont[i]);
        }
    }
};

const PairOperands& pairOperands()
{
    static PairOperands o;
    return o;
}

// Repeats OpenSSL's exponentiation for the iteration count our benchmark reached and returns the
// elapsed seconds. It is called after the library's timed loop, so it never counts toward our
// reported time.
double opensslModExpSeconds(int64_t iterations)
{
    const Operands& o = operands();
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* r = BN_new();
    auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < iterations; ++i)
        BN_mod_exp(r, o.bnBase, o.bnExponent, o.bnModulus, ctx);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    BN_free(r);
    BN_CTX_free(ctx);
    return elapsed.count();
}

// A safe flag of 0 and no add, rem or callback ask for a plain 1024-bit prime. Each iteration
// searches anew from random candidates, so its time varies from one call to the next.
double opensslPrimeSeconds(int64_t iterations)
{
    BIGNUM* p = BN_new();
    auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < iterations; ++i)
        BN_generate_prime_ex(p, 1024, 0, nullptr, nullptr, nullptr);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    BN_free(p);
    return elapsed.count();
}

void ModExp2048Orrin(benchmark::State& state)
{
    const Operands& o = operands();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(o.base.modExp(o.exponent, o.modulus));
    std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
    // The ratio is ours over OpenSSL's, so a value above 1 means ours is slower: 2.4 ms against
    // 2.0 ms gives 1.2.
    state.counters["x_openssl"] = ours.count() / opensslModExpSeconds(state.iterations());
}
BENCHMARK(ModExp2048Orrin)->Unit(benchmark::kMillisecond);

double opensslModExpPairSeconds(int64_t iterations)
{
    const PairOperands& o = pairOperands();
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* r1 = BN_new();
    BIGNUM* r2 = BN_new();
    auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < iterations; ++i)
        BN_mod_exp_mont_consttime_x2(r1, o.bn[0][0], o.bn[0][1], o.bn[0][2], o.mont[0], r2, o.bn[1][0], o.bn[1][1],
                                     o.bn[1][2], o.mont[1], ctx);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    BN_free(r1);
    BN_free(r2);
    BN_CTX_free(ctx);
    return elapsed.count();
}

void ModExpPair1024Orrin(benchmark::State& state)
{
    const PairOperands& o = pairOperands();
    // The results are declared outside the loop, so each iteration writes into the same two
    // objects.
    BigIntCore r1, r2;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        BigIntCore::modExpPair(r1, o.base[0], o.exponent[0], o.modulus[0], r2, o.base[1], o.exponent[1],
                               o.modulus[1]);
        benchmark::DoNotOptimize(r1);
        benchmark::DoNotOptimize(r2);
    }
    std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
    state.counters["x_openssl"] = ours.count() / opensslModExpPairSeconds(state.iterations());
}
BENCHMARK(ModExpPair1024Orrin)->Unit(benchmark::kMicrosecond);

// This is timed by the library alone, giving OpenSSL's absolute time per operation beside ours.
void ModExp2048Openssl(benchmark::State& state)
{
    const Operands& o = operands();
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* r = BN_new();
    for (auto _ : state)
        BN_mod_exp(r, o.bnBase, o.bnExponent, o.bnModulus, ctx);
    BN_free(r);
    BN_CTX_free(ctx);
}
BENCHMARK(ModExp2048Openssl)->Unit(benchmark::kMillisecond);

void Prime1024Orrin(benchmark::State& state)
{
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        BigIntCore p;
        BigIntCore::PrimeGenerator::generatePrime(p, 1024, 95, *orrin::System::getSecureRandomizer());
        benchmark::DoNotOptimize(p);
    }
    std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
    state.counters["x_openssl"] = ours.count() / opensslPrimeSeconds(state.iterations());
}
// Prime search times vary widely between calls, so this runs for at least three seconds to average
// over more primes.
BENCHMARK(Prime1024Orrin)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void Prime1024Openssl(benchmark::State& state)
{
    BIGNUM* p = BN_new();
    for (auto _ : state)
        BN_generate_prime_ex(p, 1024, 0, nullptr, nullptr, nullptr);
    BN_free(p);
}
BENCHMARK(Prime1024Openssl)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
