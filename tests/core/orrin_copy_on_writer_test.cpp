/*
 * Tests the orrin copy-on-write containers. A copy shares one payload with its source, and the
 * tests read the share count through getRefCount. A non-const write unshares the payload before it
 * changes anything, so the other holder keeps its contents. Const reads must neither copy the
 * payload nor create a record, which is why an empty holder reports a count of zero. Two threaded
 * tests run copies that are read and written in parallel, and check that each thread's writes stay
 * private while the source keeps its contents.
 */
#include "orrin_copy_on_writer.h"
#include "orrin_list.h"
#include "orrin_map.h"
#include "orrin_multi_map.h"
#include "orrin_set.h"
#include "orrin_smart_ptr.h"
#include "orrin_vector.h"

#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(CopyOnWriter, CopyThenWriteLeavesTheOriginalAlone)
{
    orrin::List<std::string> first;
    first.add("a");
    first.add("b");
    orrin::List<std::string> copy = first;
    // Copying shares the record, so both holders see a count of 2.
    EXPECT_EQ(first.getRefCount(), 2);
    copy.add("c");
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(first.getRefCount(), 1);
    EXPECT_EQ(copy.getRefCount(), 1);
    EXPECT_EQ(copy.at(2), "c");
}

TEST(CopyOnWriter, ReadsNeitherCopyNorCreateARecord)
{
    const orrin::List<int> empty;
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_TRUE(empty.begin() == empty.end());
    // A default-built list has no record yet, and a count of 0 shows that the const reads above
    // did not create one.
    EXPECT_EQ(empty.getRefCount(), 0);

    orrin::Vector<int> values{1, 2, 3};
    orrin::Vector<int> copy = values;
    // Iterating through a const reference sums 1+2+3=6 straight from the shared payload, so values
    // still reports a count of 2 afterwards.
    const orrin::Vector<int>& reader = copy;
    int sum = 0;
    for (int v : reader)
        sum += v;
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(values.getRefCount(), 2);
}

TEST(CopyOnWriter, CopiedElementsGainAReference)
{
    orrin::List<orrin::smart_ptr<int>> list;
    list.add(orrin::smart_ptr<int>::create(5));
    orrin::List<orrin::smart_ptr<int>> copy = list;
    // reader is const, so front() on it cannot make list unshare.
    const auto& reader = list;
    EXPECT_EQ(reader.front().getRefCount(), 1);
    copy.add(orrin::smart_ptr<int>());
    // Unsharing copied the element into copy's new payload, so the smart_ptr now has an owner in
    // each list, which gives a count of 2.
    EXPECT_EQ(reader.front().getRefCount(), 2);
}

TEST(CopyOnWriter, ListAtRaisesIndexExceeded)
{
    orrin::List<int> list{10, 20, 30};
    EXPECT_EQ(list.at(0), 10);
    EXPECT_EQ(list.at(2), 30);
    try {
        // Index 3 equals the size, one past the last element.
        list.at(3);
        FAIL();
    } catch (const orrin::logic_exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INDEX_OUT_OF_RANGE);
        EXPECT_STREQ(e.what(), "Index exceeded.");
    }
    EXPECT_THROW(orrin::List<int>().at(0), orrin::logic_exception);
}

TEST(CopyOnWriter, MapsAndSetsUnshareOnWrite)
{
    orrin::Map<std::string, int> map;
    map["one"] = 1;
    orrin::Map<std::string, int> mapCopy = map;
    mapCopy.put("two", 2);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(mapCopy.size(), 2u);
    // get returns a pointer that is null when the key is absent, and the original map never
    // received "two".
    EXPECT_EQ(map.get("two"), nullptr);
    ASSERT_NE(mapCopy.get("two"), nullptr);
    EXPECT_EQ(*mapCopy.get("two"), 2);

    orrin::MultiMap<int, int> multi;
    multi.insert(1, 10);
    multi.insert(1, 11);
    orrin::MultiMap<int, int> multiCopy = multi;
    // Erasing key 1 removes both of its values, but only in the copy.
    multiCopy.erase(1);
    EXPECT_EQ(multi.count(1), 2u);
    EXPECT_EQ(multiCopy.count(1), 0u);

    orrin::Set<int> set{3, 1, 2};
    orrin::Set<int> setCopy = set;
    setCopy.insert(4);
    EXPECT_FALSE(set.contains(4));
    EXPECT_TRUE(setCopy.contains(4));
    // The set iterates in ascending order, so 1 comes first although 3 was listed first.
    EXPECT_EQ(*set.begin(), 1);
}

TEST(CopyOnWriter, ConcurrentReadersAndPrivateWritersShareOnePayload)
{
    // Eight threads each hold a copy of one list: they read the shared
    // payload, then write to their own copy, which must unshare first.
    orrin::List<orrin::smart_ptr<int>> shared;
    for (int i = 0; i < 100; ++i)
        shared.add(orrin::smart_ptr<int>::create(i));
    std::vector<std::thread> threads;
    std::vector<size_t> sizes(8);
    for (int t = 0; t < 8; ++t) {
        // The init-capture makes each thread's copy share shared's payload, and mutable lets the
        // lambda write to it.
        threads.emplace_back([copy = shared, &sizes, t]() mutable {
            for (int round = 0; round < 50; ++round) {
                const orrin::List<orrin::smart_ptr<int>>& reader = copy;
                long sum = 0;
                for (const auto& p : reader)
                    sum += *p;
                // The first 100 values sum to 0+1+...+99 = 4950, and the values each thread adds
                // can only raise the total.
                EXPECT_GE(sum, 4950);
                // mine shares copy's payload, add makes mine unshare, and assigning it back points
                // copy at that private payload while shared stays untouched.
                orrin::List<orrin::smart_ptr<int>> mine = copy;
                mine.add(orrin::smart_ptr<int>::create(t));
                copy = mine;
            }
            // The 100 shared elements plus 50 rounds of one add each give 150.
            sizes[t] = copy.size();
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared.size(), 100u);
    for (size_t size : sizes)
        EXPECT_EQ(size, 150u);
    const auto& reader = shared;
    // Once the threads are joined and their copies destroyed, the element is owned only through
    // shared's payload again.
    EXPECT_EQ(reader.front().getRefCount(), 1);
}

TEST(CopyOnWriter, ConcurrentFirstReadsOfAnEmptyHolder)
{
    // Const reads of a holder without a record must not publish one.
    const orrin::Map<int, int> empty;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&empty]() {
            for (int i = 0; i < 1000; ++i) {
                EXPECT_EQ(empty.size(), 0u);
                EXPECT_TRUE(empty.find(i) == empty.end());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 8000 concurrent const reads left the holder without a record.
    EXPECT_EQ(empty.getRefCount(), 0);
}

} // namespace
