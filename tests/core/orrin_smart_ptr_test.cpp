/*
 * Exercises orrin::smart_ptr: empty pointers, shared reference counts, assignment, the
 * NEVER_DELETE and OWNED | ARRAY flags, conversion to a base type, create, detach, the casts, and
 * two multithreaded races. Counted keeps a static atomic count of live instances. The fixture
 * zeroes it before each test and requires it to be zero afterwards, so an object a test leaks or
 * destroys twice shows up as a nonzero count. PlainBase and Derived check that an object converted
 * to a base without a virtual destructor is still destroyed as its own type.
 */
#include "orrin_smart_ptr.h"

#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Both constructors add one and the destructor subtracts one, so alive is always constructions
// minus destructions.
struct Counted {
    static std::atomic<int> alive;
    explicit Counted(int v = 0) : value(v) { ++alive; }
    Counted(const Counted& other) : value(other.value) { ++alive; }
    ~Counted() { --alive; }
    int value;
};
std::atomic<int> Counted::alive{0};

// A base without a virtual destructor: only the destroyer chosen at
// creation can delete a derived object seen through it.
struct PlainBase {
    int tag = 1;
};
struct Derived : PlainBase {
    // Destroying a Derived as a PlainBase would skip this member's destructor and leave alive at
    // 1.
    Counted member{5};
};

class SmartPtrTest : public ::testing::Test {
protected:
    void SetUp() override { Counted::alive = 0; }
    void TearDown() override { EXPECT_EQ(Counted::alive.load(), 0); }
};

// get on an empty pointer must raise ILLEGAL_STATE with this message; FAIL runs only if it
// returns.
void expectNullPointer(const orrin::smart_ptr<Counted>& p)
{
    try {
        p.get();
        FAIL();
    } catch (const orrin::logic_exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ILLEGAL_STATE);
        EXPECT_STREQ(e.what(), "Null pointer exception.");
    }
}

TEST_F(SmartPtrTest, NullObjectGivesAnEmptyPointerThatRaisesOnUse)
{
    // A null object gives an empty pointer with count 0 whatever flags are passed with it.
    orrin::smart_ptr<Counted> p(nullptr, 1);
    EXPECT_TRUE(p.isNull());
    EXPECT_FALSE(p);
    EXPECT_EQ(p.getRefCount(), 0);
    expectNullPointer(p);
    orrin::smart_ptr<Counted> d;
    expectNullPointer(d);
    // operator-> raises in the same way as get.
    EXPECT_THROW(d->value, orrin::logic_exception);
}

TEST_F(SmartPtrTest, CopiesShareOneObjectUntilTheLastGoes)
{
    // The first pointer lives on the heap so it can be dropped in mid-test while the second one
    // still holds the object.
    auto* first = new orrin::smart_ptr<Counted>(orrin::smart_ptr<Counted>::create(7));
    orrin::smart_ptr<Counted> second = *first;
    EXPECT_EQ(second.getRefCount(), 2);
    EXPECT_EQ(first->get(), second.get());
    delete first;
    // Deleting the first copy only lowers the count from 2 to 1; the object stays alive for
    // second.
    EXPECT_EQ(Counted::alive.load(), 1);
    EXPECT_EQ(second->value, 7);
    EXPECT_EQ(second.getRefCount(), 1);
    // release drops the last reference, so the object is destroyed and second becomes empty.
    second.release();
    EXPECT_EQ(Counted::alive.load(), 0);
    EXPECT_TRUE(second.isNull());
}

TEST_F(SmartPtrTest, AssignmentReleasesTheOldObjectAndSelfAssignmentKeepsIt)
{
    orrin::smart_ptr<Counted> a(new Counted(1));
    orrin::smart_ptr<Counted> b(new Counted(2));
    // Self-assignment must not lower the count to zero and destroy the object before it is taken
    // again.
    a = a;
    EXPECT_EQ(a->value, 1);
    // Counted(1) loses its only holder and is destroyed, so alive goes from 2 to 1 and a and b
    // share Counted(2) with count 2.
    a = b;
    EXPECT_EQ(Counted::alive.load(), 1);
    EXPECT_EQ(b.getRefCount(), 2);
    a = orrin::smart_ptr<Counted>();
    EXPECT_EQ(b.getRefCount(), 1);
}

TEST_F(SmartPtrTest, NeverDeleteFlagKeepsTheObject)
{
    // A static object must never be deleted; NEVER_DELETE leaves it untouched after both pointers
    // go.
    static Counted staticObject(3);
    int before = Counted::alive.load();
    {
        orrin::smart_ptr<Counted> p(&staticObject, orrin::SmartPtrBlock::NEVER_DELETE);
        orrin::smart_ptr<Counted> q = p;
    }
    EXPECT_EQ(Counted::alive.load(), before);
    EXPECT_EQ(staticObject.value, 3);
    Counted::alive = 0; // the static object outlives the fixture's check
}

TEST_F(SmartPtrTest, ArraysAreDestroyedWholeWithoutReadingACookie)
{
    {
        // With ARRAY the whole array is destroyed as one: alive goes from 5 to 0 when the pointer
        // leaves scope.
        orrin::smart_ptr<Counted> array(new Counted[5], orrin::SmartPtrBlock::OWNED | orrin::SmartPtrBlock::ARRAY);
        EXPECT_EQ(Counted::alive.load(), 5);
    }
    EXPECT_EQ(Counted::alive.load(), 0);
}

TEST_F(SmartPtrTest, ConvertedPointerDestroysTheObjectAsItsOwnType)
{
    {
        orrin::smart_ptr<Derived> derived(new Derived);
        orrin::smart_ptr<PlainBase> base = derived;
        // After derived is released, base is the only holder; alive reaching 0 when it goes shows
        // Derived's destructor ran.
        derived.release();
        EXPECT_EQ(base->tag, 1);
        EXPECT_EQ(Counted::alive.load(), 1);
    }
    EXPECT_EQ(Counted::alive.load(), 0);
    {
        orrin::smart_ptr<PlainBase> base = orrin::smart_ptr<Derived>::create();
        EXPECT_EQ(Counted::alive.load(), 1);
        // staticCast shares the same count instead of starting a new one, hence 2.
        orrin::smart_ptr<Derived> back = base.staticCast<Derived>();
        EXPECT_EQ(back->member.value, 5);
        EXPECT_EQ(base.getRefCount(), 2);
    }
}

TEST_F(SmartPtrTest, CreateFreesItsAllocationWhenTheConstructorThrows)
{
    struct Throwing {
        Throwing() { throw 42; }
        // c is built before the constructor body throws and destroyed during unwinding; the
        // fixture's check then needs alive back at 0.
        Counted c;
    };
    EXPECT_THROW(orrin::smart_ptr<Throwing>::create(), int);
}

TEST_F(SmartPtrTest, DetachHandsOverAnUnsharedObjectOnly)
{
    orrin::smart_ptr<Counted> p(new Counted(9));
    orrin::smart_ptr<Counted> q = p;
    try {
        // detach refuses while another pointer shares the object, and leaves the count at 2.
        p.detach(0);
        FAIL();
    } catch (const orrin::logic_exception& e) {
        EXPECT_STREQ(e.what(), "This instance is referred from others.");
    }
    EXPECT_EQ(p.getRefCount(), 2);
    q.release();
    // Once q is released the object is unshared: detach hands back the raw pointer, empties p, and
    // the caller must delete it.
    Counted* raw = p.detach(0);
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(raw->value, 9);
    delete raw;

    orrin::smart_ptr<Counted> created = orrin::smart_ptr<Counted>::create(1);
    try {
        // An object made by create cannot be detached, even with a single holder.
        created.detach(0);
        FAIL();
    } catch (const orrin::logic_exception& e) {
        EXPECT_STREQ(e.what(), "smart pointer cannot detach a consolidated object.");
    }
}

TEST_F(SmartPtrTest, DynamicCastIsEmptyOnMismatch)
{
    struct Base {
        virtual ~Base() = default;
    };
    struct One : Base {};
    struct Two : Base {};
    orrin::smart_ptr<Base> base = orrin::smart_ptr<One>::create();
    // A type mismatch yields an empty pointer, and the temporaries from both casts leave the count
    // at 1.
    EXPECT_FALSE(base.dynamicCast<Two>());
    EXPECT_TRUE(base.dynamicCast<One>());
    EXPECT_EQ(base.getRefCount(), 1);
}

TEST_F(SmartPtrTest, ConcurrentCopiesAndReleasesDestroyOnce)
{
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 20000;
    for (int trial = 0; trial < 20; ++trial) {
        // Each thread captures its own copy by value; releasing shared while they run leaves the
        // last thread copy to destroy the object, exactly once.
        auto shared = orrin::smart_ptr<Counted>::create(trial);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([copy = shared]() {
                for (int i = 0; i < ROUNDS / 20; ++i) {
                    orrin::smart_ptr<Counted> local = copy;
                    orrin::smart_ptr<Counted> other;
                    other = local;
                    // local and other both hold the object here, so the count is at least 2
                    // whatever the other threads are doing.
                    EXPECT_GE(other.getRefCount(), 2);
                }
            });
        }
        shared.release();
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(Counted::alive.load(), 0);
    }
}

TEST_F(SmartPtrTest, ConcurrentDetachAndReleaseNeverBothOwnTheObject)
{
    // Two holders race: one detaches, one releases. Whichever wins, the
    // object is destroyed exactly once.
    for (int trial = 0; trial < 2000; ++trial) {
        orrin::smart_ptr<Counted> a(new Counted(trial));
        orrin::smart_ptr<Counted> b = a;
        Counted* detached = nullptr;
        std::thread releaser([&b]() { b.release(); });
        try {
            // If b is already released, detach succeeds and the raw pointer is deleted below;
            // otherwise it raises and a.release destroys the object.
            detached = a.detach(0);
        } catch (const orrin::logic_exception&) {
        }
        releaser.join();
        delete detached;
        // Does nothing when detach emptied a; otherwise drops the last reference.
        a.release();
        EXPECT_EQ(Counted::alive.load(), 0);
    }
}

} // namespace
