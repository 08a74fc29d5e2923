/*
 * Implements a growable pointer array and a chained hash table, both plain heap blocks handled
 * through static functions, with hash and key helpers for C strings. The header and its first
 * elements share one allocation, so growing an array can move it, while the table keeps its
 * address and takes further nodes from separate blocks. Table nodes circulate between the bucket
 * chains and a free list, and their memory goes back to the heap only when the table is cleared or
 * destroyed. Optional callbacks decide whether keys and values are owned.
 */
#include "formats/ole/ccontainers.h"

#include <new>

// ---- PtrArray ----

static size_t ptrArrayBytes(int64_t capacity)
{
    // 0 means "not allowable"; a valid capacity, even 0, yields at least the header size, so the
    // two cannot be confused.
    if (capacity < 0 || capacity > int64_t((std::numeric_limits<int32_t>::max)()))
        return 0;
    return sizeof(PtrArray) + size_t(capacity) * sizeof(void *);
}

PtrArray *PtrArray::create(int capacity, int step, FreeFn freeFn)
{
    if (step < 1)
        step = 8;
    if (capacity < 0)
        capacity = 8;
    size_t bytes = ptrArrayBytes(capacity);
    if (!bytes)
        return nullptr;
    auto *a = static_cast<PtrArray *>(std::calloc(1, bytes));
    if (!a)
        return nullptr;
    a->freeFn = freeFn;
    a->step = step;
    a->capacity = capacity;
    a->length = 0;
    for (int i = 0; i < capacity; ++i)
        a->data()[i] = nullptr;
    return a;
}

void PtrArray::destroy(PtrArray *a)
{
    if (!a)
        return;
    // Without a freeFn the array does not own its elements, and only the block itself is released.
    if (a->freeFn) {
        for (int i = 0; i < a->length; ++i)
            if (a->data()[i])
                a->freeFn(a->data()[i]);
    }
    std::free(a);
}

// The array may move, so the caller must go on with the returned pointer. On null from a failed
// growth the old block is untouched and still belongs to the caller.
PtrArray *PtrArray::reserve(PtrArray *a, int n)
{
    if (!a)
        return nullptr;
    int64_t want = ccont_detail::grownCapacity(n, a->step);
    if (want <= a->capacity)
        return a;
    size_t bytes = ptrArrayBytes(want);
    if (!bytes)
        return nullptr;
    auto *b = static_cast<PtrArray *>(std::realloc(a, bytes));
    if (!b)
        return nullptr;
    for (int64_t i = b->capacity; i < want; ++i)
        b->data()[i] = nullptr;
    b->capacity = int32_t(want);
    return b;
}

// Returns -1 only when growing fails, and *pa then stays as it was. A null array, a negative
// length or an unchanged length does nothing and returns 0.
int PtrArray::setLength(PtrArray **pa, int n)
{
    if (!pa || !*pa || n < 0 || n == (*pa)->length)
        return 0;
    PtrArray *a = *pa;
    if (n < a->length) {
        for (int i = n; i < a->length; ++i) {
            if (a->freeFn && a->data()[i])
                a->freeFn(a->data()[i]);
            // Slots past the length are kept null, here as in create and reserve, so a later
            // growth exposes null pointers instead of freed ones.
            a->data()[i] = nullptr;
        }
        a->length = n;
        return 0;
    }
    PtrArray *b = reserve(a, n);
    if (!b)
        return -1;
    *pa = b;
    b->length = n;
    return 0;
}

// ---- StrHashTable ----

namespace {

// A further block of nodes: the link to the next block, then the nodes.
struct NodeBlock
{
    NodeBlock *next;
    StrHashNode *nodes() { return reinterpret_cast<StrHashNode *>(this + 1); }
};

// Keys that compare equal must also hash equal, because lookups check the stored hash before they
// call compare.
uint32_t keyHash(const StrHashTable *t, const void *key)
{
    if (t->hashFn)
        return t->hashFn(key);
    if (!t->compare) {
        // Keys compared by identity: the pointer itself is the key.
        auto v = reinterpret_cast<uintptr_t>(key);
        // Folds the upper half of a 64-bit address into the lower: 0x100000010 gives 0x11.
        // Widening first keeps the shift by 32 defined where pointers have 32 bits.
        return uint32_t(v ^ (uint64_t(v) >> 32));
    }
    // Without a hash function the first 32-bit word of the key is its hash; keys are
    // C strings, so never read past the terminator of a shorter one.
    const auto *p = static_cast<const unsigned char *>(key);
    uint32_t h = 0;
    // "AB" gives 0x4241. Keys that share their first four characters share a hash too, and compare
    // tells them apart.
    for (int i = 0; i < 4 && p[i]; ++i)
        h |= uint32_t(p[i]) << (8 * i);
    return h;
}

bool keysEqual(const StrHashTable *t, const void *stored, const void *key)
{
    return t->compare ? t->compare(stored, key) == 0 : stored == key;
}

void linkFree(StrHashTable *t, StrHashNode *nodes, int n)
{
    // Address order: the first node of the run comes out first.
    for (int i = n - 1; i >= 0; --i) {
        nodes[i].hash = 0;
        nodes[i].key = nullptr;
        nodes[i].value = nullptr;
        nodes[i].next = t->freeList;
        t->freeList = &nodes[i];
    }
}

// The node must already be out of its chain, since next is overwritten here. It goes to the front
// and is the first to be reused.
void releaseNode(StrHashTable *t, StrHashNode *n)
{
    n->hash = 0;
    n->key = nullptr;
    n->value = nullptr;
    n->next = t->freeList;
    t->freeList = n;
}

bool makeBuckets(StrHashTable *t)
{
    if (t->buckets)
        return true;
    t->buckets = static_cast<StrHashNode **>(std::calloc(size_t(t->bucketCount), sizeof(StrHashNode *)));
    return t->buckets != nullptr;
}

// Hands key and value to their callbacks but leaves the node alone; it has to run before
// releaseNode, which wipes both pointers.
void freeEntry(StrHashTable *t, StrHashNode *n, bool freeValue, bool freeKey)
{
    if (freeValue && t->valueFree && n->value)
        t->valueFree(n->value);
    if (freeKey && t->keyFree && n->key)
        t->keyFree(const_cast<void *>(n->key));
}

// The nodes do not return to the free list, so the caller must rebuild that list or discard the
// table.
void removeAll(StrHashTable *t)
{
    if (!t->buckets)
        return;
    for (int b = 0; b < t->bucketCount; ++b) {
        StrHashNode *n = t->buckets[b];
        while (n) {
            StrHashNode *next = n->next;
            freeEntry(t, n, true, true);
            n = next;
        }
        t->buckets[b] = nullptr;
    }
    t->count = 0;
}

void freeBlocks(StrHashTable *t)
{
    auto *b = static_cast<NodeBlock *>(t->blocks);
    while (b) {
        NodeBlock *next = b->next;
        std::free(b);
        b = next;
    }
    t->blocks = nullptr;
}

} // namespace

// Gives the smallest power of two above a quarter of the bucket count, with 8 as the least and
// 1048576 as the most: 31 buckets give 8, 257 give 128.
int StrHashTable::nodeBlockSize(int bucketCount)
{
    int q = bucketCount / 4;
    if (q < 8)
        return 8;
    int size = 16;
    while (size <= q && size < 1048576)
        size *= 2;
    return size;
}

StrHashTable *StrHashTable::create(int bucketCount, int preallocated, HashFn hash, CompareFn compare,
                                   CopyFn keyCopy, FreeFn keyFree, FreeFn valueFree)
{
    if (bucketCount <= 0)
        bucketCount = 31;
    if (preallocated < 0)
        preallocated = 0;
    if (size_t(preallocated) > (SIZE_MAX - sizeof(StrHashTable)) / sizeof(StrHashNode))
        return nullptr;
    size_t bytes = sizeof(StrHashTable) + size_t(preallocated) * sizeof(StrHashNode);
    auto *t = static_cast<StrHashTable *>(std::calloc(1, bytes));
    if (!t)
        return nullptr;
    t->keyCopy = keyCopy;
    t->keyFree = keyFree;
    t->valueFree = valueFree;
    t->compare = compare;
    t->hashFn = hash;
    t->count = 0;
    t->bucketCount = bucketCount;
    t->preallocated = preallocated;
    t->blockSize = nodeBlockSize(bucketCount);
    t->freeList = nullptr;
    t->buckets = nullptr;
    t->blocks = nullptr;
    linkFree(t, t->preallocatedNodes(), preallocated);
    // With no preallocated nodes, the bucket array waits for the first insert.
    if (preallocated > 0 && !makeBuckets(t)) {
        std::free(t);
        return nullptr;
    }
    return t;
}

// On -1 nothing was stored and the value still belongs to the caller. Null values are refused, so
// a null from take can only mean that there was no entry.
int StrHashTable::insert(StrHashTable *t, const void *key, void *value)
{
    if (!t || !key || !value)
        return -1;
    if (!makeBuckets(t))
        return -1;
    uint32_t h = keyHash(t, key);
    StrHashNode **bucket = &t->buckets[h % uint32_t(t->bucketCount)];
    for (StrHashNode *n = *bucket; n; n = n->next) {
        if (n->hash == h && keysEqual(t, n->key, key)) {
            // Replacing keeps the stored key and does not copy the new one. Storing the same
            // pointer again must not free it.
            if (t->valueFree && n->value && n->value != value)
                t->valueFree(n->value);
            n->value = value;
            return 0;
        }
    }
    if (!t->freeList) {
        size_t bytes = sizeof(NodeBlock) + size_t(t->blockSize) * sizeof(StrHashNode);
        auto *block = static_cast<NodeBlock *>(std::malloc(bytes));
        if (!block)
            return -1;
        block->next = static_cast<NodeBlock *>(t->blocks);
        t->blocks = block;
        linkFree(t, block->nodes(), t->blockSize);
    }
    StrHashNode *n = t->freeList;
    t->freeList = n->next;
    // Without keyCopy the caller's pointer itself is stored, so that key must outlive the entry.
    const void *stored = t->keyCopy ? t->keyCopy(key) : key;
    if (!stored) {
        releaseNode(t, n);
        return -1;
    }
    n->hash = h;
    n->key = stored;
    n->value = value;
    n->next = *bucket;
    *bucket = n;
    ++t->count;
    return 0;
}

// The bucket count is fixed and nodes never move, so the returned node stays valid until its entry
// is removed or the table is cleared.
StrHashNode *StrHashTable::find(StrHashTable *t, const void *key)
{
    if (!t || !t->buckets || !key)
        return nullptr;
    uint32_t h = keyHash(t, key);
    for (StrHashNode *n = t->buckets[h % uint32_t(t->bucketCount)]; n; n = n->next)
        if (n->hash == h && keysEqual(t, n->key, key))
            return n;
    return nullptr;
}

// Unlinks the matching node and returns it (still holding key and value), or null.
static StrHashNode *unlink(StrHashTable *t, const void *key)
{
    if (!t || !t->buckets || t->count == 0 || !key)
        return nullptr;
    uint32_t h = keyHash(t, key);
    // link is the address of the pointer that leads to the node, so the first node of a chain
    // needs no special case.
    for (StrHashNode **link = &t->buckets[h % uint32_t(t->bucketCount)]; *link; link = &(*link)->next) {
        StrHashNode *n = *link;
        if (n->hash == h && keysEqual(t, n->key, key)) {
            *link = n->next;
            --t->count;
            return n;
        }
    }
    return nullptr;
}

void StrHashTable::remove(StrHashTable *t, const void *key)
{
    StrHashNode *n = unlink(t, key);
    if (!n)
        return;
    // The key is not used after this point, so a caller may pass the table's own stored key.
    freeEntry(t, n, true, true);
    releaseNode(t, n);
}

// Ownership of the value passes to the caller; the stored key is still freed.
void *StrHashTable::take(StrHashTable *t, const void *key)
{
    StrHashNode *n = unlink(t, key);
    if (!n)
        return nullptr;
    void *value = n->value;
    freeEntry(t, n, false, true);
    releaseNode(t, n);
    return value;
}

// The visitor must not change the table itself, because its node and link are used after it
// returns; it asks for removal through its result. Returns -1 when the visitor stopped the walk,
// otherwise 0.
int StrHashTable::forEach(StrHashTable *t, VisitFn visitor, void *user)
{
    if (!t || !t->buckets || t->count == 0 || !visitor)
        return 0;
    for (int b = 0; b < t->bucketCount; ++b) {
        StrHashNode **link = &t->buckets[b];
        while (*link) {
            StrHashNode *n = *link;
            int r = visitor(n->key, n->value, user);
            if (r & VisitRemove) {
                *link = n->next;
                --t->count;
                freeEntry(t, n, !(r & KeepValue), !(r & KeepKey));
                releaseNode(t, n);
            } else {
                // Only a kept node advances link; after a removal *link already holds the
                // following node.
                link = &n->next;
            }
            if (r & VisitStop)
                return -1;
        }
    }
    return 0;
}

void StrHashTable::clear(StrHashTable *t)
{
    if (!t)
        return;
    removeAll(t);
    freeBlocks(t);
    // The free list may point into the blocks just freed, and linkFree chains onto it, so it must
    // be reset in between.
    t->freeList = nullptr;
    linkFree(t, t->preallocatedNodes(), t->preallocated);
    if (t->preallocated == 0) {
        std::free(t->buckets);
        t->buckets = nullptr;
    }
}

void StrHashTable::destroy(StrHashTable *t)
{
    if (!t)
        return;
    // Entries go first, because their nodes can lie in the blocks freed below. Preallocated nodes
    // go with the table.
    removeAll(t);
    std::free(t->buckets);
    freeBlocks(t);
    std::free(t);
}

// Searches every chain and compares values by address, so it takes time in proportion to the
// table. The returned key still belongs to the table.
const void *StrHashTable::findKeyByValue(StrHashTable *t, const void *value)
{
    if (!t || !t->buckets || t->count == 0 || !value)
        return nullptr;
    for (int b = 0; b < t->bucketCount; ++b)
        for (StrHashNode *n = t->buckets[b]; n; n = n->next)
            if (n->value == value)
                return n->key;
    return nullptr;
}

// ---- hash functions ----

uint32_t hashMul37(const void *key)
{
    uint32_t h = 0;
    // "ab" gives 97 * 37 + 98 = 3687; a null or empty key gives 0.
    for (const auto *p = static_cast<const unsigned char *>(key); p && *p; ++p)
        h = h * 37 + *p;
    return h;
}

uint32_t hashMul31(const void *key)
{
    uint32_t h = 0;
    for (const auto *p = static_cast<const unsigned char *>(key); p && *p; ++p)
        h = h * 31 + *p;
    return h;
}

uint32_t hashShiftXor(const void *key)
{
    uint32_t h = 0;
    for (const auto *p = static_cast<const unsigned char *>(key); p && *p; ++p) {
        h = (h << 4) + *p;
        uint32_t top = h & 0xF0000000u;
        // Folds bits 28 to 31 into bits 4 to 7 before the next shift pushes them out, so early
        // characters of a long key still count.
        if (top)
            h ^= top >> 24;
    }
    return h;
}

// Picks the first listed prime not below n: 100 gives 131. Up to 1 the result is 17, and beyond
// the list it stays at the last prime.
int primeBucketCount(int n)
{
    static const int primes[] = {37,   67,    131,   257,   521,    1031,   2053,   4099,
                                 8209, 16411, 32771, 65537, 131101, 262147, 524309, 1048583};
    if (n <= 1)
        return 17;
    for (int p : primes)
        if (p >= n)
            return p;
    return 1048583;
}

// The copy comes from malloc, so the matching keyFree must use free. A null result makes insert
// fail.
const void *strKeyCopy(const void *key)
{
    const char *s = static_cast<const char *>(key);
    size_t len = std::strlen(s) + 1;
    char *copy = static_cast<char *>(std::malloc(len));
    if (copy)
        std::memcpy(copy, s, len);
    return copy;
}

int strKeyCompare(const void *stored, const void *key)
{
    return std::strcmp(static_cast<const char *>(stored), static_cast<const char *>(key));
}
