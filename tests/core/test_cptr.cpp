/*
 * Checks shared ownership in CPtr by counting destructor runs. Counted raises a counter owned by
 * the test when it dies, so the tests let their holders go in an inner scope and read the counter
 * after it; the counter must be declared outside that scope to outlive them. Release order, the
 * no-delete flag, empty holders, a custom release functor and copying across threads are covered
 * in turn.
 */
#include "core/cptr.h"

#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <vector>

namespace {

struct Counted
{
    explicit Counted(int *deaths) : deaths(deaths) {}
    virtual ~Counted() { ++*deaths; }
    int *deaths;
};

struct Derived : Counted
{
    Derived(int *deaths, int *derivedDeaths) : Counted(deaths), derivedDeaths(derivedDeaths) {}
    ~Derived() override { ++*derivedDeaths; }
    int *derivedDeaths;
};

} // namespace

TEST(CPtr, LastOfManyHoldersDeletesOnce)
{
    // Release orders: the original first, last, and in between.
    for (int order = 0; order < 3; ++order) {
        int deaths = 0;
        {
            // Holders live on the heap so that the loop below can choose the order in which they
            // die; locals would die in reverse order of declaration.
            auto *a = new CPtr<Counted>(new Counted(&deaths));
            auto *b = new CPtr<Counted>(*a);
            CPtr<Counted> *c = new CPtr<Counted>();
            *c = *b;
            EXPECT_EQ(a->useCount(), 3);
            EXPECT_EQ(a->get(), c->get());
            std::vector<CPtr<Counted> *> holders = {a, b, c};
            // Order 0 keeps {a, b, c}, order 1 gives {b, c, a} with the original last, and order 2
            // gives {c, a, b} with it in between.
            std::rotate(holders.begin(), holders.begin() + order, holders.end());
            for (size_t i = 0; i < holders.size(); ++i) {
                EXPECT_EQ(deaths, 0);
                delete holders[i];
            }
        }
        EXPECT_EQ(deaths, 1) << "order " << order;
    }
}

TEST(CPtr, NoDeleteFlagAndEmptyHolders)
{
    int deaths = 0;
    Counted kept(&deaths);
    {
        CPtr<Counted> a(&kept, true);
        CPtr<Counted> b = a;
    }
    EXPECT_EQ(deaths, 0);

    CPtr<Counted> empty;
    EXPECT_TRUE(empty.isNull());
    CPtr<Counted> other = empty;
    // Even a null holder has a counted record, and copying it shares that record.
    EXPECT_EQ(empty.useCount(), 2);

    // Assigning a holder of the same record keeps the object alive.
    int selfDeaths = 0;
    CPtr<Counted> self(new Counted(&selfDeaths));
    CPtr<Counted> &alias = self;
    // Source and target are the same holder with a count of 1: letting go of the old record before
    // taking the new one would delete the object.
    self = alias;
    EXPECT_EQ(selfDeaths, 0);
    EXPECT_EQ(self.useCount(), 1);
}

TEST(CPtr, DeletesThroughTheVirtualDestructor)
{
    int deaths = 0, derivedDeaths = 0;
    {
        // The holder is typed for Counted only; the virtual destructor runs ~Derived and then
        // ~Counted, so both counters reach 1.
        CPtr<Counted> p(new Derived(&deaths, &derivedDeaths));
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(derivedDeaths, 1);
}

TEST(CPtr, CustomReleaseIsUsedInsteadOfDelete)
{
    // Static because a local struct cannot use the function's automatic variables.
    static int handedBack = 0;
    struct HandBack
    {
        void operator()(const int *p) const
        {
            ++handedBack;
            delete p;
        }
    };
    {
        CPtr<int, HandBack> a(new int(4));
        CPtr<int, HandBack> b = a;
        EXPECT_EQ(*b, 4);
    }
    EXPECT_EQ(handedBack, 1);
}

TEST(CPtr, CopiesOnManyThreadsReleaseOnce)
{
    int deaths = 0;
    {
        CPtr<Counted> shared(new Counted(&deaths));
        std::vector<QThread *> threads;
        for (int t = 0; t < 4; ++t)
            threads.push_back(QThread::create([shared] {
                for (int i = 0; i < 20000; ++i) {
                    CPtr<Counted> copy = shared;
                    CPtr<Counted> again;
                    again = copy;
                }
            }));
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        // Each thread's lambda holds its own copy of the holder, so the count is back at 1 only
        // once the threads are deleted.
        EXPECT_EQ(shared.useCount(), 1);
    }
    EXPECT_EQ(deaths, 1);
}
