#ifndef VEXAL_BENCH_SUPPORT_H
#define VEXAL_BENCH_SUPPORT_H

// Shared by the benchmarks that compare our code with a reference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

// Runs the command through the shell and reads `count` numbers from what it
// prints (a reference program timing itself); false when it cannot be run,
// prints fewer or fails.
inline bool commandNumbers(const std::string& command, double* numbers, int count)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    int read = 0;
    while (read < count && std::fscanf(pipe, "%lf", &numbers[read]) == 1)
        ++read;
    return pclose(pipe) == 0 && read == count;
}

// Times ours and reference over the same work in each iteration, one right
// after the other, and reports the ratio of their total times (ours divided
// by the reference's) as the counter of the given name.
template <typename A, typename B>
void reportRatio(benchmark::State& state, const char* counter, A ours, B reference)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, referenceTime{};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(ours());
        Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(reference());
        oursTime += t1 - t0;
        referenceTime += Clock::now() - t1;
    }
    state.counters[counter] = static_cast<double>(oursTime.count()) / static_cast<double>(referenceTime.count());
}

// Keeps one counter of every run, by the run's name, for the summary a
// benchmark prints at its end.
class CounterReporter : public benchmark::ConsoleReporter {
public:
    explicit CounterReporter(std::string counter) : counter(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find(counter);
            if (!run.error_occurred && it != run.counters.end()) {
                double& kept = values[run.benchmark_name()];
                kept = std::max(kept, it->second.value);
            }
        }
    }

    // The counter of the run of that name, the largest of its repetitions
    // (rates and throughputs: the best run); 0 when there was none.
    double value(const std::string& name) const
    {
        const auto it = values.find(name);
        return it == values.end() ? 0 : it->second;
    }

private:
    std::string counter;
    std::map<std::string, double> values;
};

// Keeps each run's bytes-per-second by name and, at the end, prints ours
// ("orrin/<name>/<size>", and "orrin-portable/..." when present) over the
// reference's ("openssl/<name>/<size>") for every name and size.
class ThroughputRatioReporter : public CounterReporter {
public:
    ThroughputRatioReporter(std::vector<std::string> names, std::vector<size_t> sizes, const char* label, int width)
        : CounterReporter("bytes_per_second"), names(std::move(names)), sizes(std::move(sizes)), label(label),
          width(width)
    {
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nthroughput relative to OpenSSL (1.00 = equal, higher is faster)\n");
        std::printf("%-*s %8s %10s %10s %10s\n", width, label, "bytes", "openssl", "orrin", "portable");
        for (const std::string& name : names) {
            for (size_t size : sizes) {
                const std::string suffix = name + "/" + std::to_string(size);
                const double reference = value("openssl/" + suffix);
                if (reference <= 0)
                    continue;
                std::printf("%-*s %8zu %8.0fMB %10.2f", width, name.c_str(), size, reference / 1e6,
                            value("orrin/" + suffix) / reference);
                const double portable = value("orrin-portable/" + suffix);
                if (portable > 0)
                    std::printf(" %10.2f", portable / reference);
                std::printf("\n");
            }
        }
    }

private:
    std::vector<std::string> names;
    std::vector<size_t> sizes;
    const char* label;
    int width;
};

} // namespace bench_support

#endif
