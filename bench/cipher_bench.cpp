// Our CBC and RC4 filters beside OpenSSL's EVP ciphers on the same buffers:
// each iteration keys (init) and runs one whole message, padding included.
// After the usual table it prints our throughput as a fraction of OpenSSL's.
// AES runs twice on our side: on the processor's AES instructions when it has
// them, and forced onto the portable tables.

#include "bench_support.h"
#include "orrin_aes_instructions.h"
#include "orrin_block_cipher_aes.h"
#include "orrin_cbc_block_decryptor.h"
#include "orrin_cbc_block_encryptor.h"
#include "orrin_stream_cipher_arc4.h"
#include "orrin_stream_encryptor.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Both sizes are whole multiples of the 16-byte AES block. addSizes turns each one into an Arg of
// every benchmark, and main hands the same list to the reporter, so its rows line up with the
// runs.
const size_t SIZES[] = {1024, 65536};
const uint8_t KEY[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                         0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
const uint8_t IV[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Fills the buffer with a fixed pattern, byte i = (i*131+7) mod 256, so every run and both
// libraries see the same input. For example, bytes 0, 1 and 2 are 7, 138 and 13.
std::vector<uint8_t> buffer(size_t length)
{
    std::vector<uint8_t> v(length);
    for (size_t i = 0; i < length; ++i)
        v[i] = static_cast<uint8_t>(i * 131 + 7);
    return v;
}

// Runs a whole message through a filter's buffer forms into `out`.
size_t runFilter(orrin::Filter& filter, const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    // init comes first so that each call starts a new message on the same filter object, which the
    // benchmarks reuse across iterations.
    filter.init();
    size_t produced = 0;
    // update may take only part of the input, so the loop keeps feeding the unconsumed rest until
    // all of it is taken. Nothing grows out, so the caller must size it for the whole result.
    for (size_t consumed = 0; consumed < in.size();) {
        uint32_t written = 0;
        uint32_t used = 0;
        filter.update(out.data() + produced, uint32_t(out.size() - produced), &written, in.data() + consumed,
                      uint32_t(in.size() - consumed), &used);
        produced += written;
        consumed += used;
    }
    // finish is called until it reports completion, and each call's output (padding or buffered
    // tail) is added to produced.
    for (bool done = false; !done;) {
        uint32_t written = 0;
        done = filter.finish(out.data() + produced, uint32_t(out.size() - produced), &written);
        produced += written;
    }
    return produced;
}

// Builds a new CBC setup on AES with the fixed key and IV, so the encryptors, decryptors and the
// ciphertext maker all start from the same state.
orrin::CbcBlockOperationPtr aesOperation()
{
    orrin::BlockCipherPtr aes = orrin::smart_ptr<orrin::BlockCipherAes>::create();
    aes->setKey(KEY, sizeof KEY);
    orrin::CbcBlockOperationPtr operation = orrin::CbcBlockOperationPtr::create();
    operation->setAlgorithm(aes);
    operation->setIv(IV, sizeof IV);
    return operation;
}

// The input of a decryption benchmark: the padded ciphertext of the buffer.
std::vector<uint8_t> aesCiphertext(size_t length)
{
    // The 16 spare bytes leave room for padding. The vector is then cut to the bytes actually
    // produced, so decryption benchmarks read exactly the padded ciphertext.
    orrin::CbcBlockEncryptor encryptor(aesOperation());
    std::vector<uint8_t> out(length + 16);
    out.resize(runFilter(encryptor, buffer(length), out));
    return out;
}

void oursAesEncrypt(benchmark::State& state, bool instructions)
{
    // The instruction switch is process-wide. It is set before the filter is built and put back to
    // enabled afterwards, so later benchmarks are not left on the portable tables.
    orrin::AesInstructions::setEnabled(instructions);
    const auto data = buffer(size_t(state.range(0)));
    std::vector<uint8_t> out(data.size() + 16);
    orrin::CbcBlockEncryptor encryptor(aesOperation());
    for (auto _ : state)
        benchmark::DoNotOptimize(runFilter(encryptor, data, out));
    // Throughput counts plaintext bytes (the argument), not the padded output, so all rows of one
    // size measure the same amount of data.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    orrin::AesInstructions::setEnabled(true);
}

void oursAesDecrypt(benchmark::State& state, bool instructions)
{
    orrin::AesInstructions::setEnabled(instructions);
    const auto data = aesCiphertext(size_t(state.range(0)));
    std::vector<uint8_t> out(data.size());
    orrin::CbcBlockDecryptor decryptor(aesOperation());
    for (auto _ : state)
        benchmark::DoNotOptimize(runFilter(decryptor, data, out));
    // As with encryption, throughput uses the plaintext length even though the ciphertext input is
    // longer.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    orrin::AesInstructions::setEnabled(true);
}

void oursRc4(benchmark::State& state)
{
    const auto data = buffer(size_t(state.range(0)));
    std::vector<uint8_t> out(data.size());
    orrin::StreamCipherPtr rc4 = orrin::smart_ptr<orrin::StreamCipherArc4>::create();
    rc4->setKey(KEY, sizeof KEY);
    orrin::StreamEncryptor encryptor(rc4);
    for (auto _ : state)
        benchmark::DoNotOptimize(runFilter(encryptor, data, out));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// One whole message through EVP, keyed each time as ours is.
void openssl(benchmark::State& state, const char* name, bool encrypt, bool cbcInput)
{
    // A failed fetch, such as RC4 when the legacy provider did not load, skips the benchmark
    // instead of running with a null cipher.
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (cipher == nullptr) {
        state.SkipWithError("cipher not available");
        return;
    }
    // Decryption runs on our own ciphertext, so both libraries decrypt identical bytes. The 32
    // extra output bytes leave room for a padding block.
    const auto data = cbcInput ? aesCiphertext(size_t(state.range(0))) : buffer(size_t(state.range(0)));
    std::vector<uint8_t> out(data.size() + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n = 0;
        int last = 0;
        // Setting the key and IV again on each pass mirrors runFilter's init, so both sides pay
        // the key setup once per message.
        EVP_CipherInit_ex(ctx, cipher, nullptr, KEY, IV, encrypt ? 1 : 0);
        EVP_CipherUpdate(ctx, out.data(), &n, data.data(), int(data.size()));
        EVP_CipherFinal_ex(ctx, out.data() + n, &last);
        benchmark::DoNotOptimize(n + last);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
}

void addSizes(benchmark::internal::Benchmark* b)
{
    for (size_t size : SIZES)
        b->Arg(int64_t(size));
}

void registerAll()
{
    // Each name is a prefix (openssl, orrin or orrin-portable) plus one of the three operation
    // names that main gives the reporter. The bound arguments pick the cipher name, the direction
    // and whether the input is ciphertext.
    addSizes(benchmark::RegisterBenchmark("openssl/aes-128-cbc-encrypt", openssl, "AES-128-CBC", true, false));
    addSizes(benchmark::RegisterBenchmark("orrin/aes-128-cbc-encrypt", oursAesEncrypt, true));
    addSizes(benchmark::RegisterBenchmark("orrin-portable/aes-128-cbc-encrypt", oursAesEncrypt, false));
    addSizes(benchmark::RegisterBenchmark("openssl/aes-128-cbc-decrypt", openssl, "AES-128-CBC", false, true));
    addSizes(benchmark::RegisterBenchmark("orrin/aes-128-cbc-decrypt", oursAesDecrypt, true));
    addSizes(benchmark::RegisterBenchmark("orrin-portable/aes-128-cbc-decrypt", oursAesDecrypt, false));
    addSizes(benchmark::RegisterBenchmark("openssl/rc4", openssl, "RC4", true, false));
    addSizes(benchmark::RegisterBenchmark("orrin/rc4", oursRc4));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // RC4 lives in OpenSSL's legacy provider; AES stays in the default one.
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Once any provider is loaded explicitly, OpenSSL no longer loads the default provider on its
    // own. So it is loaded here as well, or the AES fetches would fail.
    OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
    registerAll();
    // These operation names must match the name suffixes used in registerAll.
    bench_support::ThroughputRatioReporter reporter({"aes-128-cbc-encrypt", "aes-128-cbc-decrypt", "rc4"},
                                                    {std::begin(SIZES), std::end(SIZES)}, "cipher", 20);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Either load may have failed, so only the providers that did load are unloaded, after the
    // benchmark library has shut down.
    if (legacy != nullptr)
        OSSL_PROVIDER_unload(legacy);
    if (standard != nullptr)
        OSSL_PROVIDER_unload(standard);
    return 0;
}
