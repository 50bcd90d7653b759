// DSA and Diffie-Hellman costs: domain-parameter generation by size (the
// key-pair generation of the self-issuing entity waits for it), one DSA
// signature and verification, and one proof-of-possession verification,
// whose primality tests of p and q dominate it.
#include "orrin_dh_util.h"
#include "orrin_dsa_util.h"
#include "orrin_secure_randomizer.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// One fixed 20-byte digest, reused for every signature and verification.
const uint8_t DIGEST[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

void DsaParams(benchmark::State& state)
{
    orrin::SecureRandomizer random;
    for (auto _ : state)
        benchmark::DoNotOptimize(orrin::DsaUtil::generateParams(uint32_t(state.range(0)), random));
}
// The iteration count is fixed at eight here and at four for DH, not chosen by the library. Each
// generation draws new random numbers, so the time per iteration varies.
BENCHMARK(DsaParams)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(8);

void DhParams(benchmark::State& state)
{
    orrin::SecureRandomizer random;
    for (auto _ : state)
        benchmark::DoNotOptimize(orrin::DhUtil::generateDomainParams(uint32_t(state.range(0)), random));
}
BENCHMARK(DhParams)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(4);

void DsaSignVerify(benchmark::State& state)
{
    orrin::SecureRandomizer random;
    // The key is generated once, outside the loop, so only signing and verifying are timed.
    const orrin::Pkcs8DsaPrivateKey key = orrin::DsaUtil::generateKeyPair(1024, random);
    const orrin::AlgIdParamsDss& params = key.getParams();
    // y = g^x mod p is derived from the private key and serves as the public value that
    // verification needs.
    const orrin::BigInt y = params.getG().modExp(key.getPrivateKey().getX(), params.getP());
    const orrin::cbytes digest(DIGEST, sizeof(DIGEST));
    // Each pass signs with new randomness and then verifies that same signature.
    for (auto _ : state) {
        const orrin::Bytes signature = orrin::DsaUtil::createSignature(
            digest, params.getP(), params.getQ(), params.getG(), key.getPrivateKey().getX(), random);
        benchmark::DoNotOptimize(
            orrin::DsaUtil::verifySignature(digest, signature, params.getP(), params.getQ(), params.getG(), y));
    }
}
BENCHMARK(DsaSignVerify)->Unit(benchmark::kMicrosecond);

void DhPopVerify(benchmark::State& state)
{
    orrin::SecureRandomizer random;
    const orrin::Pkcs8Dh2PrivateKey key = orrin::DhUtil::generateKeyPair(1024, random);
    const orrin::AlgIdParamsDhDomain& params = key.getParams();
    const orrin::BigInt y = params.getG().modExp(key.getPrivateKey().getX(), params.getP());
    const orrin::cbytes digest(DIGEST, sizeof(DIGEST));
    // The proof-of-possession signature is made once, so the loop times only its verification,
    // which also takes the randomizer.
    const orrin::Bytes signature = orrin::DhUtil::createSignatureForPop(
        digest, params.getP(), params.getQ(), params.getG(), key.getPrivateKey().getX(), random);
    for (auto _ : state)
        benchmark::DoNotOptimize(orrin::DhUtil::verifySignatureForPop(digest, signature, params.getP(), params.getQ(),
                                                                      params.getG(), y, random));
}
BENCHMARK(DhPopVerify)->Unit(benchmark::kMillisecond);

} // namespace
