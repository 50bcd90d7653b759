// smart_ptr and the copy-on-write List against std::shared_ptr and
// std::list doing the same work; the ratio benchmarks report orrin / std.
#include "bench_support.h"
#include "orrin_list.h"
#include "orrin_smart_ptr.h"

#include <benchmark/benchmark.h>

#include <list>
#include <memory>

namespace {

struct Payload {
    int value[4];
};

// Create one object, hand it through n copies, drop them all.
int shareOrrin(int copies)
{
    auto p = orrin::smart_ptr<Payload>::create();
    int sum = 0;
    for (int i = 0; i < copies; ++i) {
        orrin::smart_ptr<Payload> copy = p;
        sum += copy->value[0];
    }
    return sum;
}

int shareStd(int copies)
{
    auto p = std::make_shared<Payload>();
    int sum = 0;
    for (int i = 0; i < copies; ++i) {
        std::shared_ptr<Payload> copy = p;
        sum += copy->value[0];
    }
    return sum;
}

// Hand a list of n elements to a reader by value: the library's list shares,
// the standard one copies.
size_t passListOrrin(const orrin::List<int>& list)
{
    orrin::List<int> copy = list;
    const orrin::List<int>& reader = copy;
    return reader.size() + static_cast<size_t>(reader.front());
}

size_t passListStd(const std::list<int>& list)
{
    std::list<int> copy = list;
    return copy.size() + static_cast<size_t>(copy.front());
}

// The counter every ratio benchmark of this file reports.
constexpr const char* RATIO = "orrin_over_std";

void BM_Share_smart_ptr(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(shareOrrin(static_cast<int>(state.range(0))));
}

void BM_Share_shared_ptr(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(shareStd(static_cast<int>(state.range(0))));
}

void BM_Share_ratio(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    bench_support::reportRatio(state, RATIO, [n] { return shareOrrin(n); }, [n] { return shareStd(n); });
}

void BM_PassList_ratio(benchmark::State& state)
{
    orrin::List<int> ours;
    std::list<int> reference;
    for (int i = 0; i < state.range(0); ++i) {
        ours.add(i);
        reference.push_back(i);
    }
    bench_support::reportRatio(state, RATIO, [&ours] { return passListOrrin(ours); }, [&reference] { return passListStd(reference); });
}

} // namespace

BENCHMARK(BM_Share_smart_ptr)->Arg(1)->Arg(64);
BENCHMARK(BM_Share_shared_ptr)->Arg(1)->Arg(64);
BENCHMARK(BM_Share_ratio)->Arg(1)->Arg(64);
BENCHMARK(BM_PassList_ratio)->Arg(16)->Arg(1024);
