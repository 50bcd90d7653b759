#include "orrin_exception.h"
#include "orrin_std_randomizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using orrin::StdRandomizer;

// Draws from many threads at once are serialised: together they hand out
// consecutive, distinct words of the one sequence and nothing is corrupted.
TEST(StdRandomizerConcurrentTest, ThreadsNeverShareAWord)
{
    StdRandomizer random;
    const int threads = 8;
    const int draws = 2000;
    // Eight-byte draws: two consecutive words each, so distinct positions
    // of the sequence give distinct values.
    std::vector<std::vector<uint64_t>> words(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&random, &words, t] {
            for (int i = 0; i < draws; ++i) {
                uint64_t w;
                random.generate(reinterpret_cast<uint8_t*>(&w), 8);
                words[t].push_back(w);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    std::vector<uint64_t> all;
    for (const std::vector<uint64_t>& part : words)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(StdRandomizerTest, ChecksItsArguments)
{
    StdRandomizer random;
    EXPECT_EQ(random.generate(nullptr, 0), 0u);
    try {
        random.generate(nullptr, 4);
        FAIL() << "null buffer accepted";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
}

} // namespace
