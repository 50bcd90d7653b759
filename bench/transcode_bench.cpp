// Unicode transcoding speed beside glibc's iconv(3) on the same text: about
// 1 MB of mixed UTF-8 (ASCII, Latin, CJK, emoji) decoded to code points by
// UnicodeTranscodeReader, and the code points encoded back to UTF-8 by
// UnicodeTranscodeWriter. Each benchmark also times iconv for the same
// number of iterations and reports the ratio ours / iconv ("x_iconv").
#include "orrin_pointer_istream.h"
#include "orrin_unicode_transcode_reader.h"
#include "orrin_unicode_transcode_writer.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace orrin;

// Swallows the writer's output, so only the encoding is timed.
class NullOstream : public Ostream {
public:
    uint32_t post(const uint8_t*, uint32_t length) override { return length; }
    void close() override {}
    void flush() override {}
};

const std::vector<uint32_t>& codePoints()
{
    static const std::vector<uint32_t> points = [] {
        static const uint32_t SAMPLE[] = {'{', '"', 'k', 'e', 'y', '"', ':', ' ', 0xE9, 0x3042, 0x4E16, 0x1F600,
                                          'v', 'a', 'l', 'u', 'e', ',', '\n', 0xFC, 0x20AC, 0x30AB, ' ', 'x'};
        std::vector<uint32_t> v;
        while (v.size() < 400000)
            v.insert(v.end(), std::begin(SAMPLE), std::end(SAMPLE));
        return v;
    }();
    return points;
}

const std::string& utf8Text()
{
    static const std::string text = [] {
        std::string s;
        uint8_t bytes[8];
        for (uint32_t c : codePoints())
            s.append(reinterpret_cast<const char*>(bytes), UnicodeTranscodeWriter::encodeCharacter(CharCoding::CES::UTF_8N, bytes, c));
        return s;
    }();
    return text;
}

// Seconds that iconv takes for `iterations` whole conversions.
double iconvSeconds(const char* from, const char* to, const char* input, size_t length, size_t outSize,
                    int64_t iterations)
{
    std::vector<char> out(outSize);
    iconv_t cd = iconv_open(to, from);
    auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < iterations; ++i) {
        char* in = const_cast<char*>(input);
        size_t inLeft = length;
        char* outPtr = out.data();
        size_t outLeft = out.size();
        iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        benchmark::DoNotOptimize(out.data());
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    iconv_close(cd);
    return elapsed.count();
}

void BM_ReaderUtf8(benchmark::State& state)
{
    const std::string& text = utf8Text();
    uint64_t sum = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto stream = smart_ptr<PointerIstream>::create(
            cbytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
        UnicodeTranscodeReader reader(stream);
        while (!reader.isEnd())
            sum += reader.read(static_cast<uint32_t*>(nullptr));
    }
    std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(sum);
    double theirs = iconvSeconds("UTF-8", "UCS-4LE", text.data(), text.size(), codePoints().size() * 4,
                                 state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["x_iconv"] = ours.count() / theirs;
}
BENCHMARK(BM_ReaderUtf8)->Unit(benchmark::kMillisecond);

void BM_WriterUtf8(benchmark::State& state)
{
    const std::vector<uint32_t>& points = codePoints();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        UnicodeTranscodeWriter writer(smart_ptr<NullOstream>::create(), CharCoding::CES::UTF_8N);
        writer.writeCodes(points.data(), static_cast<uint32_t>(points.size()));
        writer.finish();
    }
    std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
    double theirs = iconvSeconds("UCS-4LE", "UTF-8", reinterpret_cast<const char*>(points.data()), points.size() * 4,
                                 utf8Text().size(), state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(utf8Text().size()));
    state.counters["x_iconv"] = ours.count() / theirs;
}
BENCHMARK(BM_WriterUtf8)->Unit(benchmark::kMillisecond);

} // namespace
