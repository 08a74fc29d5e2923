/*
 * Tests the growable arrays, the hash table and the hash functions under them. The containers are
 * driven through static functions that take the object as an argument; calls that may grow an
 * array return its pointer or rewrite it, so the tests go on with the new one. Ownership is
 * followed by free callbacks that count their calls, and a test that reads such a counter sets it
 * to zero first.
 */
#include "formats/ole/ccontainers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(GrowArray, CreateDefaultsAndReserveGrowsByWholeSteps)
{
    // Neither -1 nor 0 can serve as a capacity or a step, so both fall back to 8.
    GrowArray32 *a = GrowArray32::create(-1, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->capacity, 8);
    EXPECT_EQ(a->step, 8);
    EXPECT_EQ(a->length, 0);

    // Slot 7 already exists; slot 8 needs the next step.
    a = GrowArray32::reserve(a, 7);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->capacity, 8);
    // The argument is a slot index and not a count. Growing may move the block, so the result has
    // to replace the old pointer.
    a = GrowArray32::reserve(a, 8);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->capacity, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a->data()[i], 0u) << i;
    EXPECT_EQ(GrowArray32::reserve(nullptr, 3), nullptr);
    GrowArray32::destroy(a);
}

TEST(GrowArray, EightByteElementsStartSixteenBytesIn)
{
    // The header takes 12 bytes. Elements of eight bytes need an offset that is a multiple of 8,
    // so their data starts at 16.
    EXPECT_EQ(GrowArray64::dataOffset, 16u);
    EXPECT_EQ(GrowArray32::dataOffset, 12u);
    EXPECT_EQ(GrowArray8::dataOffset, 12u);
}

TEST(GrowArray, SetLengthZeroesDroppedSlotsAndGrows)
{
    GrowArray16 *a = GrowArray16::create(4, 4);
    ASSERT_TRUE(a);
    // Takes the address of the pointer, because the array may move when it grows.
    ASSERT_EQ(GrowArray16::setLength(&a, 3), 0);
    a->data()[0] = 1;
    a->data()[1] = 2;
    a->data()[2] = 3;
    ASSERT_EQ(GrowArray16::setLength(&a, 1), 0);
    EXPECT_EQ(a->length, 1);
    // Slots 1 and 2 lie past the length but within the capacity of 4, so they can still be read;
    // they must not keep their old values.
    EXPECT_EQ(a->data()[1], 0);
    EXPECT_EQ(a->data()[2], 0);

    ASSERT_EQ(GrowArray16::setLength(&a, 10), 0);
    EXPECT_EQ(a->length, 10);
    // Capacity grows in steps of 4, from 4 over 8 to 12, the first that holds ten elements.
    EXPECT_EQ(a->capacity, 12);
    EXPECT_EQ(a->data()[0], 1);

    // Ignored: negative length, null address, null array.
    EXPECT_EQ(GrowArray16::setLength(&a, -5), 0);
    EXPECT_EQ(a->length, 10);
    EXPECT_EQ(GrowArray16::setLength(nullptr, 3), 0);
    GrowArray16 *none = nullptr;
    EXPECT_EQ(GrowArray16::setLength(&none, 3), 0);
    GrowArray16::destroy(a);
}

int freedCount = 0;
void countFree(void *p)
{
    ++freedCount;
    std::free(p);
}

TEST(PtrArray, ShrinkAndDestroyFreeNonNullElements)
{
    freedCount = 0;
    PtrArray *a = PtrArray::create(2, 2, countFree);
    ASSERT_TRUE(a);
    ASSERT_EQ(PtrArray::setLength(&a, 5), 0);
    // Five elements with a step of 2: the capacity goes from 2 over 4 to 6.
    EXPECT_EQ(a->capacity, 6);
    // Element 2 stays null to show that the free function is not called for null elements.
    for (int i = 0; i < 5; ++i)
        a->data()[i] = i == 2 ? nullptr : std::malloc(4);
    // Going from 5 elements to 3 frees elements 3 and 4, which gives the count of 2.
    ASSERT_EQ(PtrArray::setLength(&a, 3), 0);
    EXPECT_EQ(freedCount, 2);
    EXPECT_EQ(a->data()[3], nullptr);
    EXPECT_EQ(a->data()[4], nullptr);
    PtrArray::destroy(a);
    EXPECT_EQ(freedCount, 4); // elements 0 and 1; element 2 was null
    PtrArray::destroy(nullptr);
}

int valuesFreed = 0;
void countValueFree(void *p)
{
    ++valuesFreed;
    std::free(p);
}

// The table frees values with std::free, so they must be allocated to suit it. strKeyCopy does
// that, as its keys are freed the same way.
char *dupValue(const char *s)
{
    return static_cast<char *>(const_cast<void *>(strKeyCopy(s)));
}

// A table that copies and frees its own keys and takes over the values, counting each value it
// frees.
StrHashTable *stringTable(int buckets, int prealloc)
{
    return StrHashTable::create(buckets, prealloc, hashMul31, strKeyCompare, strKeyCopy, std::free,
                                countValueFree);
}

TEST(StrHashTable, InsertFindReplaceAndRefuseNulls)
{
    valuesFreed = 0;
    StrHashTable *t = stringTable(0, 4);
    ASSERT_TRUE(t);
    // A bucket count of 0 selects the default of 31.
    EXPECT_EQ(t->bucketCount, 31);

    char key[] = "alpha";
    ASSERT_EQ(StrHashTable::insert(t, key, dupValue("one")), 0);
    key[0] = 'X'; // the table keeps its own copy of the key
    StrHashNode *n = StrHashTable::find(t, "alpha");
    ASSERT_TRUE(n);
    EXPECT_STREQ(static_cast<const char *>(n->value), "one");
    EXPECT_EQ(StrHashTable::find(t, "Xlpha"), nullptr);

    // Inserting under an existing key frees the old value and keeps the count at 1.
    ASSERT_EQ(StrHashTable::insert(t, "alpha", dupValue("two")), 0);
    EXPECT_EQ(t->count, 1);
    EXPECT_EQ(valuesFreed, 1);
    EXPECT_STREQ(static_cast<const char *>(StrHashTable::find(t, "alpha")->value), "two");

    EXPECT_EQ(StrHashTable::insert(t, "beta", nullptr), -1);
    // A refused insert does not take over the value, so the caller still has to free it.
    char *orphan = dupValue("x");
    EXPECT_EQ(StrHashTable::insert(t, nullptr, orphan), -1);
    std::free(orphan);
    EXPECT_EQ(StrHashTable::insert(nullptr, "k", key), -1);
    EXPECT_EQ(t->count, 1);
    StrHashTable::destroy(t);
    EXPECT_EQ(valuesFreed, 2);
}

TEST(StrHashTable, BucketArrayAppearsOnFirstInsertAndGoesWithClear)
{
    valuesFreed = 0;
    // Without pooled nodes the bucket array is made by the first insert and released by clear.
    // Until then find has to cope with a null array.
    StrHashTable *t = stringTable(127, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->buckets, nullptr);
    EXPECT_EQ(StrHashTable::find(t, "a"), nullptr);
    ASSERT_EQ(StrHashTable::insert(t, "a", dupValue("1")), 0);
    EXPECT_NE(t->buckets, nullptr);
    StrHashTable::clear(t);
    EXPECT_EQ(t->buckets, nullptr);
    EXPECT_EQ(t->count, 0);
    EXPECT_EQ(valuesFreed, 1);
    // Usable again after clear.
    ASSERT_EQ(StrHashTable::insert(t, "b", dupValue("2")), 0);
    EXPECT_TRUE(StrHashTable::find(t, "b"));
    StrHashTable::destroy(t);
}

TEST(StrHashTable, GrowsPastThePoolInBlocks)
{
    // The values fit a quarter of the next power of two above the bucket count: 127 and 64 give
    // 128 / 4 = 32, and 31 gives 32 / 4 = 8. The last case shows the upper limit.
    EXPECT_EQ(StrHashTable::nodeBlockSize(127), 32);
    EXPECT_EQ(StrHashTable::nodeBlockSize(31), 8);
    EXPECT_EQ(StrHashTable::nodeBlockSize(64), 32);
    EXPECT_EQ(StrHashTable::nodeBlockSize(1 << 30), 1048576);

    StrHashTable *t = stringTable(127, 4);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->blockSize, 32);
    std::set<std::string> keys;
    for (int i = 0; i < 100; ++i) {
        std::string k = "key" + std::to_string(i);
        keys.insert(k);
        ASSERT_EQ(StrHashTable::insert(t, k.c_str(), dupValue(k.c_str())), 0);
    }
    EXPECT_EQ(t->count, 100);
    // 4 pooled nodes, then blocks of 32: 96 more nodes are three blocks.
    int blocks = 0;
    // Each block starts with a pointer to the next one, so the list can be followed without
    // knowing the node layout.
    for (void *b = t->blocks; b; b = *static_cast<void **>(b))
        ++blocks;
    EXPECT_EQ(blocks, 3);
    for (const std::string &k : keys) {
        StrHashNode *n = StrHashTable::find(t, k.c_str());
        ASSERT_TRUE(n) << k;
        EXPECT_EQ(k, static_cast<const char *>(n->value));
    }
    StrHashTable::clear(t);
    EXPECT_EQ(t->blocks, nullptr);
    EXPECT_NE(t->buckets, nullptr); // kept: the table has pooled nodes
    StrHashTable::destroy(t);
}

TEST(StrHashTable, RemoveTakeAndFindKeyByValue)
{
    valuesFreed = 0;
    StrHashTable *t = stringTable(7, 2);
    char *v1 = dupValue("v1");
    char *v2 = dupValue("v2");
    ASSERT_EQ(StrHashTable::insert(t, "one", v1), 0);
    ASSERT_EQ(StrHashTable::insert(t, "two", v2), 0);
    EXPECT_STREQ(static_cast<const char *>(StrHashTable::findKeyByValue(t, v2)), "two");
    EXPECT_EQ(StrHashTable::findKeyByValue(t, nullptr), nullptr);

    // take removes the node but hands the value to the caller without calling the free function;
    // remove, further down, does call it.
    void *taken = StrHashTable::take(t, "two");
    EXPECT_EQ(taken, v2);
    EXPECT_EQ(valuesFreed, 0);
    std::free(taken);
    EXPECT_EQ(StrHashTable::take(t, "two"), nullptr);

    StrHashTable::remove(t, "one");
    EXPECT_EQ(valuesFreed, 1);
    EXPECT_EQ(t->count, 0);
    // A key that is already gone, a null table and a null key must all be accepted without effect.
    StrHashTable::remove(t, "one");
    StrHashTable::remove(nullptr, "one");
    StrHashTable::remove(t, nullptr);
    StrHashTable::destroy(t);
}

struct Visit
{
    int seen = 0;
    int stopAfter = 1000;
    int result = 0;
};

// Counts each visit and asks forEach to stop at visit number stopAfter; before that it returns the
// result set by the test.
int visitor(const void *, void *, void *user)
{
    auto *v = static_cast<Visit *>(user);
    ++v->seen;
    if (v->seen >= v->stopAfter)
        return StrHashTable::VisitStop;
    return v->result;
}

TEST(StrHashTable, ForEachRemovesAndStops)
{
    valuesFreed = 0;
    StrHashTable *t = stringTable(5, 0);
    for (int i = 0; i < 10; ++i)
        StrHashTable::insert(t, std::to_string(i).c_str(), dupValue("v"));

    Visit stop;
    stop.stopAfter = 3;
    // The third of ten visits asks to stop, and forEach reports that as -1.
    EXPECT_EQ(StrHashTable::forEach(t, visitor, &stop), -1);
    EXPECT_EQ(stop.seen, 3);

    // Remove everything but keep the values (bit 0x10): nothing is freed here.
    std::set<void *> kept;
    // Captures nothing, so it can be passed as a plain function and reaches the set through the
    // user pointer.
    auto collect = [](const void *, void *value, void *user) -> int {
        static_cast<std::set<void *> *>(user)->insert(value);
        return StrHashTable::VisitRemove | StrHashTable::KeepValue;
    };
    EXPECT_EQ(StrHashTable::forEach(t, collect, &kept), 0);
    // All ten texts are equal, but each value is an allocation of its own, so the set holds ten
    // pointers.
    EXPECT_EQ(kept.size(), 10u);
    EXPECT_EQ(t->count, 0);
    EXPECT_EQ(valuesFreed, 0);
    for (void *p : kept)
        std::free(p);

    // stop has already seen 3 visits, so one more would make forEach return -1. The 0 shows that
    // the visitor is not called.
    EXPECT_EQ(StrHashTable::forEach(t, visitor, &stop), 0); // empty table
    EXPECT_EQ(StrHashTable::forEach(nullptr, visitor, &stop), 0);
    StrHashTable::destroy(t);
}

TEST(StrHashTable, IdentityKeysWithoutFunctions)
{
    // No hash, compare or copy: keys are pointers, compared by identity.
    StrHashTable *t = StrHashTable::create(3, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    int a = 0, b = 0;
    char shortKey[] = "x"; // shorter than a 32-bit word
    ASSERT_EQ(StrHashTable::insert(t, &a, &b), 0);
    ASSERT_EQ(StrHashTable::insert(t, shortKey, &a), 0);
    EXPECT_EQ(StrHashTable::find(t, &a)->value, &b);
    EXPECT_EQ(StrHashTable::find(t, shortKey)->value, &a);
    char sameText[] = "x";
    // The text is the same but the address is not, and without a compare function only the address
    // counts.
    EXPECT_EQ(StrHashTable::find(t, sameText), nullptr);
    StrHashTable::destroy(t);

    // With a compare function but no hash, short string keys hash without overreading.
    t = StrHashTable::create(3, 0, nullptr, strKeyCompare, strKeyCopy, std::free, nullptr);
    ASSERT_EQ(StrHashTable::insert(t, "x", &a), 0);
    EXPECT_TRUE(StrHashTable::find(t, sameText));
    StrHashTable::destroy(t);
}

TEST(HashFunctions, KnownValues)
{
    EXPECT_EQ(hashMul31(""), 0u);
    // Each step multiplies by 31 and adds the next byte: "a" gives 97, then "b" gives 97 * 31 + 98
    // = 3105.
    EXPECT_EQ(hashMul31("ab"), 97u * 31 + 98);
    EXPECT_EQ(hashMul37("ab"), 97u * 37 + 98);
    EXPECT_EQ(hashShiftXor("ab"), (97u << 4) + 98);
    // Long enough to set the top bits: the check against a plain computation.
    const char *s = "abcdefghijkl";
    uint32_t h = 0;
    for (const char *p = s; *p; ++p) {
        h = (h << 4) + uint8_t(*p);
        // The top four bits are folded into bits 4 to 7 and otherwise left; the next shift pushes
        // them out of the 32 bits. The first byte, 0x61, gets there after six shifts, so the fold
        // takes effect from the seventh character.
        if (h & 0xF0000000u)
            h ^= (h & 0xF0000000u) >> 24;
    }
    EXPECT_EQ(hashShiftXor(s), h);

    // The result is the first prime of a fixed series that is not below n, so 37 stays 37 and 38
    // gives 67. Small and negative values give 17, and values past the last prime give 1048583.
    struct
    {
        int n, expected;
    } primes[] = {{-3, 17}, {1, 17}, {2, 37}, {37, 37}, {38, 67}, {1048583, 1048583}, {2000000, 1048583}};
    for (auto p : primes)
        EXPECT_EQ(primeBucketCount(p.n), p.expected) << p.n;
}

} // namespace
