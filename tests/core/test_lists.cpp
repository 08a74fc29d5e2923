/*
 * Exercises a pointer list that can own its items: how its capacity grows, what a search reports,
 * how sorting changes the recorded order state, and who deletes the items. Most cases fill a list
 * with heap-allocated ints, sort or edit it, then read it back as a plain vector. Search relies on
 * the state that sort leaves behind: a fully sorted list gets the ordered search, while an append,
 * an insert or a range sort makes later searches linear. Result kinds 0 and 1 mean absent and
 * found in the ordered search, 2 and 3 the same in the linear one.
 */
#include "core/lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using IntList = lst::List<int>;

// The list must be an owning one: it deletes the ints, and nothing here keeps another pointer to
// them.
void fill(IntList &list, std::initializer_list<int> values)
{
    for (int v : values)
        list.append(new int(v));
}

std::vector<int> values(const IntList &list)
{
    std::vector<int> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(*list.at(i));
    return out;
}

struct Item
{
    int key = 0;
    // Counts live objects: both constructors add one and the destructor takes one off, so a leak
    // leaves it above 0.
    static int alive;
    Item() { ++alive; }
    Item(const Item &o) : key(o.key) { ++alive; }
    ~Item() { --alive; }
};
int Item::alive = 0;

struct ItemCompare
{
    int compare(const Item *a, const Item *b, std::intptr_t) const { return a->key - b->key; }
};

// Aborts once it has been asked `budget` times.
struct BreakingCompare
{
    mutable int budget = 3;
    int compare(const int *a, const int *b, std::intptr_t) const
    {
        // With a budget of 3, the first three calls see 3, 2 and 1 and answer; the fourth sees 0
        // and throws.
        if (budget-- <= 0)
            throw lst::BreakCompare();
        return *a - *b;
    }
};

} // namespace

TEST(Lists, GrowsBySixteenUpTo64ThenByHalf)
{
    IntList list;
    EXPECT_EQ(list.capacity(), 16);
    std::vector<int> seen = {list.capacity()};
    for (int i = 0; i < 300; ++i) {
        list.append(new int(i));
        if (list.capacity() != seen.back())
            seen.push_back(list.capacity());
    }
    // Steps of 16 lead to 80, then half is added each time: 80 + 40 = 120, 120 + 60 = 180, 270,
    // 405. The last holds all 300 items.
    EXPECT_EQ(seen, (std::vector<int>{16, 32, 48, 64, 80, 120, 180, 270, 405}));

    // The capacities the counts lead to: 17 -> 32, 65 -> 80, 81 -> 120.
    for (auto [n, capacity] : {std::pair{17, 32}, {65, 80}, {81, 120}}) {
        IntList l;
        for (int i = 0; i < n; ++i)
            l.append(new int(i));
        EXPECT_EQ(l.capacity(), capacity) << n;
    }
}

TEST(Lists, BinarySearchGivesFoundOrInsertionPoint)
{
    IntList list;
    fill(list, {50, 10, 40, 20, 30});
    list.sort(1);
    ASSERT_EQ(values(list), (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(list.sortState(), lst::Ascending);

    struct Case
    {
        int probe;
        int kind;
        // The index of the match for kind 1; for kind 0 the index where the probe would have to
        // go. So 25 gives 2, between 20 at index 1 and 30 at index 2, and 60 gives the count, 5.
        int position;
    } ascending[] = {{5, 0, 0}, {10, 1, 0}, {25, 0, 2}, {30, 1, 2}, {50, 1, 4}, {60, 0, 5}};
    for (const auto &c : ascending) {
        const lst::SearchResult r = list.search(&c.probe);
        EXPECT_EQ(r.kind, c.kind) << c.probe;
        EXPECT_EQ(r.position, c.position) << c.probe;
    }

    list.sort(0);
    ASSERT_EQ(values(list), (std::vector<int>{50, 40, 30, 20, 10}));
    // The insertion point follows the reversed order: 35 belongs after 40 at index 1 and before
    // 30, so it gives 2.
    Case descending[] = {{60, 0, 0}, {50, 1, 0}, {35, 0, 2}, {10, 1, 4}, {5, 0, 5}};
    for (const auto &c : descending) {
        const lst::SearchResult r = list.search(&c.probe);
        EXPECT_EQ(r.kind, c.kind) << c.probe;
        EXPECT_EQ(r.position, c.position) << c.probe;
    }

    // Inserting at the reported position keeps the order.
    list.sort(1);
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        const int v = static_cast<int>(rng() % 1000);
        const lst::SearchResult r = list.search(&v);
        if (!r.found()) {
            list.insert(new int(v), r.position);
            list.sort(1); // insert makes the list unsorted; the order itself is kept
        }
    }
    const std::vector<int> all = values(list);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    // In a sorted list equal values are neighbours, so this shows that a number drawn twice was
    // found the second time and not inserted again.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(Lists, UnsortedAndRangeSortedListsSearchLinearly)
{
    IntList list;
    fill(list, {3, 1, 2});
    list.sort(1);
    list.append(new int(0)); // unsorted again
    const int missing = 9, present = 2;
    EXPECT_EQ(list.search(&missing).kind, 2);
    // The list is now 1, 2, 3, 0. A linear miss reports the count, which is the position for an
    // append.
    EXPECT_EQ(list.search(&missing).position, 4);
    EXPECT_EQ(list.search(&present).kind, 3);
    EXPECT_EQ(list.search(&present).position, 1);

    // Sorting positions 1..count leaves the first item in place and a range state.
    list.sort(1, 0, 1, list.count());
    // The last three slots held 2, 3, 0 and are sorted among themselves; 1 stays in front of the
    // smaller 0.
    EXPECT_EQ(values(list), (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(list.sortState(), lst::RangeAscending);
    // The list as a whole is not in order, so an ordered search could miss items; the range state
    // keeps the search linear.
    EXPECT_EQ(list.search(&present).kind, 3);

    // The linear flag forces a linear search on a sorted list.
    list.sort(1);
    EXPECT_EQ(list.search(&present, true).kind, 3);
    EXPECT_EQ(list.search(&missing, true).kind, 2);

    IntList empty;
    // An empty list reports kind 0 although it was never sorted; only the linear flag turns that
    // into 2.
    EXPECT_EQ(empty.search(&present).kind, 0);
    EXPECT_EQ(empty.search(&present, true).kind, 2);
    EXPECT_EQ(empty.search(&present).position, 0);
}

TEST(Lists, SearchFromAStartAtOrPastTheEndReadsNothing)
{
    // Under AddressSanitizer a read beyond the array would fail this test.
    for (int n : {1, 5, 16}) {
        IntList list;
        for (int i = 0; i < n; ++i)
            list.append(new int(i * 10));
        const int probe = 1000;
        for (bool sorted : {false, true}) {
            if (sorted)
                list.sort(1);
            // With 16 items the initial array is exactly full, so reading index n would already
            // leave it.
            for (int start : {n, n + 1, n + 1000}) {
                const lst::SearchResult r = list.search(&probe, false, start);
                EXPECT_FALSE(r.found());
                EXPECT_EQ(r.position, n);
                EXPECT_EQ(list.find(&probe, false, start), nullptr);
                EXPECT_FALSE(list.search(&probe, true, start).found());
            }
        }
        // A negative start searches from the beginning.
        const int first = 0;
        EXPECT_EQ(list.search(&first, false, -5).position, 0);
        EXPECT_TRUE(list.search(&first, false, -5).found());
    }
}

TEST(Lists, SortMatchesTheStandardSort)
{
    std::mt19937 rng(42);
    for (int n : {0, 1, 2, 3, 17, 100, 1000}) {
        for (bool ascending : {true, false}) {
            IntList list;
            std::vector<int> expected;
            for (int i = 0; i < n; ++i) {
                const int v = static_cast<int>(rng() % 50); // many duplicates
                list.append(new int(v));
                expected.push_back(v);
            }
            list.sort(ascending ? 1 : 2);
            // Sorting through reverse iterators puts the largest value first, which is what mode 2
            // must match.
            if (ascending)
                std::sort(expected.begin(), expected.end());
            else
                std::sort(expected.rbegin(), expected.rend());
            EXPECT_EQ(values(list), expected) << n;
        }
    }
    // Already sorted input of some size does not exhaust the stack.
    IntList big;
    for (int i = 0; i < 20000; ++i)
        big.append(new int(i));
    // Turning ascending input round is a bad case for a quicksort with a poorly chosen pivot,
    // whose recursion could go 20000 levels deep.
    big.sort(2);
    EXPECT_EQ(*big.at(0), 19999);
}

TEST(Lists, BreakCompareEndsSearchAndSort)
{
    lst::List<int, BreakingCompare> list;
    for (int v : {5, 4, 3, 2, 1, 0})
        list.append(new int(v));
    list.sort(1);
    // Six items need at least five comparisons, so the fourth one breaks the sort off. The
    // exception stays inside sort, no item is lost, and the state still names the requested
    // direction.
    EXPECT_EQ(list.sortState(), lst::Ascending);
    EXPECT_EQ(list.count(), 6);
    list.comparePolicy().budget = 0;
    const int probe = 3;
    const lst::SearchResult r = list.search(&probe, true);
    EXPECT_EQ(r.kind, 2);
    // A search that was broken off gives -1, unlike a completed linear miss, which gives the
    // count.
    EXPECT_EQ(r.position, -1);
}

TEST(Lists, OwnershipAddTakeAndClear)
{
    {
        lst::List<Item, ItemCompare> owning;
        owning.add()->key = 1;
        owning.add()->key = 2;
        owning.add()->key = 3;
        EXPECT_EQ(Item::alive, 3);

        // A deep copy owns its own items.
        lst::List<Item, ItemCompare> copy(owning);
        EXPECT_EQ(Item::alive, 6);
        EXPECT_NE(copy.at(0), owning.at(0));
        EXPECT_EQ(copy.at(2)->key, 3);

        // The caller now owns the item and must delete it.
        Item *taken = owning.takeAt(1, false); // leaves a null slot
        EXPECT_EQ(owning.count(), 3);
        EXPECT_EQ(owning.at(1), nullptr);
        delete taken;
        owning.removeAt(0);
        EXPECT_EQ(owning.count(), 2);
        // Three belong to the copy and one, with key 3, is left in the first list.
        EXPECT_EQ(Item::alive, 4);
        EXPECT_EQ(owning.takeAt(5), nullptr);
        owning.clear(); // skips the null slot
        EXPECT_EQ(Item::alive, 3);
        EXPECT_EQ(owning.capacity(), 16);
    }
    // Both lists ended with the block above, so their items must be gone too.
    EXPECT_EQ(Item::alive, 0);

    Item outside;
    // The item lives on the stack, so a list that deleted it would corrupt memory.
    lst::List<Item, ItemCompare> borrowing(false);
    borrowing.append(&outside);
    try {
        borrowing.add();
        FAIL() << "add on a non-owning list must throw";
    } catch (const lst::ListExcept &e) {
        const std::string text = e.what();
        // The text between this start and the tail checked next holds the type's name, which may
        // differ between compilers.
        EXPECT_EQ(text.rfind("Function: lst::List<", 0), 0u) << text;
        EXPECT_NE(
            text.find(
                "::add.\r\nImpossible create object of the class.\r\n(Container == NO_CONTAINER_CLASS)"),
            std::string::npos)
            << text;
    }
    EXPECT_EQ(borrowing.count(), 1);
    lst::List<Item, ItemCompare> alias(false);
    alias = borrowing; // pointers shared, nothing deleted twice
    EXPECT_FALSE(alias.owns());
    EXPECT_EQ(alias.at(0), &outside);
}

TEST(Lists, InsertPlacesOrAppends)
{
    IntList list;
    fill(list, {1, 2, 3});
    list.insert(new int(9), 1);
    list.insert(new int(8), -1);
    list.insert(new int(7), 99);
    // 9 lands at index 1; both -1 and 99 are outside the list, so 8 and then 7 go to the end.
    EXPECT_EQ(values(list), (std::vector<int>{1, 9, 2, 3, 8, 7}));
    EXPECT_EQ(list.sortState(), lst::Unsorted);
}
