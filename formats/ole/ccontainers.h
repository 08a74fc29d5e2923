#pragma once
// Small containers over the C allocator: growable arrays whose header shares the
// allocation with the elements, an owning array of pointers and a chained hash table
// with a pool of preallocated nodes. Functions return 0 for success and -1 when
// memory runs out, and accept null arguments without failing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ccont_detail {
// Capacity for slot n: a whole multiple of the step that makes slot n usable.
inline int64_t grownCapacity(int64_t n, int64_t step)
{
    return (n / step + 1) * step;
}
} // namespace ccont_detail

// One allocation: step, capacity, length, then the elements. 8-byte elements start
// 16 bytes in, the others right after the three counts.
template <typename T> struct GrowArray
{
    int32_t step;
    int32_t capacity;
    int32_t length;

    static constexpr size_t dataOffset = (3 * sizeof(int32_t) + alignof(T) - 1) / alignof(T) * alignof(T);

    T *data() { return reinterpret_cast<T *>(reinterpret_cast<char *>(this) + dataOffset); }
    const T *data() const
    {
        return reinterpret_cast<const T *>(reinterpret_cast<const char *>(this) + dataOffset);
    }

    static size_t bytesFor(int64_t capacity)
    {
        if (capacity < 0 || capacity > int64_t((std::numeric_limits<int32_t>::max)()))
            return 0;
        return dataOffset + size_t(capacity) * sizeof(T);
    }

    static GrowArray *create(int capacity, int step)
    {
        if (step < 1)
            step = 8;
        if (capacity < 0)
            capacity = 8;
        size_t bytes = bytesFor(capacity);
        if (!bytes)
            return nullptr;
        auto *a = static_cast<GrowArray *>(std::calloc(1, bytes));
        if (!a)
            return nullptr;
        a->step = step;
        a->capacity = capacity;
        a->length = 0;
        return a;
    }

    // The array, possibly moved; null when it could not grow (the old one is intact).
    static GrowArray *reserve(GrowArray *a, int n)
    {
        if (!a)
            return nullptr;
        int64_t want = ccont_detail::grownCapacity(n, a->step);
        if (want <= a->capacity)
            return a;
        size_t bytes = bytesFor(want);
        if (!bytes)
            return nullptr;
        auto *b = static_cast<GrowArray *>(std::realloc(a, bytes));
        if (!b)
            return nullptr;
        std::memset(b->data() + b->capacity, 0, size_t(want - b->capacity) * sizeof(T));
        b->capacity = int32_t(want);
        return b;
    }

    static int setLength(GrowArray **pa, int n)
    {
        if (!pa || !*pa || n < 0 || n == (*pa)->length)
            return 0;
        GrowArray *a = *pa;
        if (n < a->length) {
            std::memset(a->data() + n, 0, size_t(a->length - n) * sizeof(T));
            a->length = n;
            return 0;
        }
        GrowArray *b = reserve(a, n);
        if (!b)
            return -1;
        *pa = b;
        b->length = n;
        return 0;
    }

    static void destroy(GrowArray *a) { std::free(a); }
};

using GrowArray8 = GrowArray<uint8_t>;
using GrowArray16 = GrowArray<uint16_t>;
using GrowArray32 = GrowArray<uint32_t>;
using GrowArray64 = GrowArray<uint64_t>;

// Array of pointers that owns its elements through the free callback.
struct PtrArray
{
    using FreeFn = void (*)(void *);

    FreeFn freeFn;
    int32_t step;
    int32_t capacity;
    int32_t length;

    void **data() { return reinterpret_cast<void **>(this + 1); }

    static PtrArray *create(int capacity, int step, FreeFn freeFn);
    static void destroy(PtrArray *a);
    static PtrArray *reserve(PtrArray *a, int n);
    static int setLength(PtrArray **pa, int n);
};

struct StrHashNode
{
    uint32_t hash;
    const void *key;
    void *value;
    StrHashNode *next;
};

// Chained hash table; the header and the preallocated nodes are one allocation.
struct StrHashTable
{
    using HashFn = uint32_t (*)(const void *key);
    using CompareFn = int (*)(const void *stored, const void *key);
    using CopyFn = const void *(*)(const void *key);
    using FreeFn = void (*)(void *);
    using VisitFn = int (*)(const void *key, void *value, void *user);

    // Visitor result bits.
    enum { VisitStop = 1, VisitRemove = 2, KeepValue = 0x10, KeepKey = 0x20 };

    CopyFn keyCopy;
    FreeFn keyFree;
    FreeFn valueFree;
    CompareFn compare;
    HashFn hashFn;
    int32_t count;
    int32_t bucketCount;
    int32_t preallocated;
    int32_t blockSize;
    StrHashNode *freeList;
    StrHashNode **buckets;
    void *blocks;

    StrHashNode *preallocatedNodes() { return reinterpret_cast<StrHashNode *>(this + 1); }

    static StrHashTable *create(int bucketCount, int preallocated, HashFn hash, CompareFn compare,
                                CopyFn keyCopy, FreeFn keyFree, FreeFn valueFree);
    static int insert(StrHashTable *t, const void *key, void *value);
    static StrHashNode *find(StrHashTable *t, const void *key);
    static void remove(StrHashTable *t, const void *key);
    static void *take(StrHashTable *t, const void *key);
    static int forEach(StrHashTable *t, VisitFn visitor, void *user);
    static void clear(StrHashTable *t);
    static void destroy(StrHashTable *t);
    static const void *findKeyByValue(StrHashTable *t, const void *value);

    // How many nodes each further block holds for a table of this many buckets.
    static int nodeBlockSize(int bucketCount);
};

// Hash functions over C strings.
uint32_t hashMul37(const void *key);
uint32_t hashMul31(const void *key);
uint32_t hashShiftXor(const void *key);
int primeBucketCount(int n);

// Key helpers for tables of C strings.
const void *strKeyCopy(const void *key);
int strKeyCompare(const void *stored, const void *key);
