#pragma once
// The own list: a growable array of item pointers with a compare policy, an allocator
// policy, an owning flag, a sort state, binary and linear search and an in-place
// quicksort. Event queues, the heavy-file list, plug-in lists and the index pool use it.

#include "core/exceptions.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>

namespace lst {

// Thrown by a compare policy to abort a search or a sort.
struct BreakCompare
{
};

// Default compare policy: operator< of the items; a null slot sorts first.
template <class T>
struct CompareItem
{
    int compare(const T *a, const T *b, std::intptr_t /*extra*/) const
    {
        if (!a || !b)
            return a ? 1 : (b ? -1 : 0);
        if (*a < *b)
            return -1;
        if (*b < *a)
            return 1;
        return 0;
    }
};

// Default allocator policy: new, copy construction and delete.
template <class T>
struct AllocatorItem
{
    static T *create() { return new T(); }
    static T *copy(const T *item) { return item ? new T(*item) : nullptr; }
    static void destroy(T *item) { delete item; }
};

// kind: 0 not found (binary, position = insertion point), 1 found (binary),
// 2 not found (linear, position = count or -1), 3 found (linear).
struct SearchResult
{
    SearchResult(bool found, bool linear, int pos) : kind((found ? 1 : 0) + (linear ? 2 : 0)), position(pos) {}
    bool found() const { return kind & 1; }
    int kind;
    int position;
};

enum SortState { Unsorted = 0, Ascending = 1, Descending = 2, RangeAscending = 3, RangeDescending = 4 };

template <class T, class Compare = CompareItem<T>, class Allocator = AllocatorItem<T>>
class CustomList
{
public:
    explicit CustomList(bool owns = true) : owns_(owns) { reserve(16); }
    CustomList(const CustomList &other) : owns_(true)
    {
        reserve(16);
        assign(other);
    }
    CustomList &operator=(const CustomList &other)
    {
        assign(other);
        return *this;
    }
    virtual ~CustomList()
    {
        clear();
        std::free(items_);
    }

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    bool owns() const { return owns_; }
    int sortState() const { return sortState_; }
    T *at(int pos) const { return pos >= 0 && pos < count_ ? items_[pos] : nullptr; }
    T *operator[](int pos) const { return at(pos); }
    Compare &comparePolicy() { return compare_; }

    void reserve(int n)
    {
        if (capacity_ >= n)
            return;
        // 2^30 pointers or more cannot be allocated (and would overflow the size).
        if (n >= (1 << 30))
            throw std::bad_alloc();
        T **grown = static_cast<T **>(std::malloc(sizeof(T *) * static_cast<size_t>(n)));
        if (!grown)
            throw std::bad_alloc();
        if (count_ > 0)
            std::memcpy(grown, items_, sizeof(T *) * static_cast<size_t>(count_));
        std::free(items_);
        items_ = grown;
        capacity_ = n;
    }

    // Steps of 16 up to 64 slots, then by half.
    virtual void grow() { reserve(capacity_ <= 64 ? capacity_ + 16 : capacity_ + capacity_ / 2); }

    void append(T *item)
    {
        sortState_ = Unsorted;
        if (count_ == capacity_)
            grow();
        items_[count_++] = item;
    }

    // A position outside 0..count-1 appends.
    void insert(T *item, int pos)
    {
        if (pos < 0 || pos >= count_) {
            append(item);
            return;
        }
        sortState_ = Unsorted;
        if (count_ == capacity_)
            grow();
        std::memmove(items_ + pos + 1, items_ + pos, sizeof(T *) * static_cast<size_t>(count_ - pos));
        items_[pos] = item;
        ++count_;
    }

    // Hands the item out; without compact the slot stays as a null entry.
    // A position outside the list gives null and changes nothing.
    T *takeAt(int pos, bool compact = true)
    {
        if (pos < 0 || pos >= count_)
            return nullptr;
        T *item = items_[pos];
        if (compact) {
            std::memmove(items_ + pos, items_ + pos + 1, sizeof(T *) * static_cast<size_t>(count_ - pos - 1));
            --count_;
        } else {
            items_[pos] = nullptr;
        }
        return item;
    }

    void removeAt(int pos, bool compact = true)
    {
        if (pos < 0 || pos >= count_)
            return;
        T *item = takeAt(pos, compact);
        if (owns_ && item)
            Allocator::destroy(item);
    }

    void clear()
    {
        if (owns_)
            for (int i = 0; i < count_; ++i)
                if (items_[i])
                    Allocator::destroy(items_[i]);
        count_ = 0;
        sortState_ = Unsorted;
    }

    void assign(const CustomList &other)
    {
        if (&other == this)
            return;
        clear();
        reserve(other.capacity_);
        owns_ = other.owns_;
        for (int i = 0; i < other.count_; ++i)
            items_[count_++] = owns_ ? Allocator::copy(other.items_[i]) : other.items_[i];
        sortState_ = other.sortState_;
    }

    SearchResult search(const T *item, bool linear = false, int start = 0, std::intptr_t extra = 0) const
    {
        if (count_ == 0)
            return SearchResult(false, linear, 0);
        // A start before the list searches from its beginning; one at or past the end
        // searches nothing (it used to read beyond the last item).
        if (start < 0)
            start = 0;
        try {
            if (!linear && (sortState_ == Ascending || sortState_ == Descending)) {
                if (start >= count_)
                    return SearchResult(false, false, count_);
                const int sense = sortState_ == Ascending ? 1 : -1;
                int upper = count_;
                int lower = start - 1;
                int middle = 0;
                int r = 0;
                do {
                    middle = (upper + lower) >> 1;
                    r = sense * compare_.compare(item, items_[middle], extra);
                    if (r < 0)
                        upper = middle;
                    else if (r == 0)
                        return SearchResult(true, false, middle);
                    else
                        lower = middle;
                } while (upper - lower > 1);
                return SearchResult(false, false, r > 0 ? middle + 1 : middle);
            }
            if (sortState_ >= Unsorted && sortState_ <= RangeDescending) {
                for (int i = start; i < count_; ++i)
                    if (compare_.compare(item, items_[i], extra) == 0)
                        return SearchResult(true, true, i);
                return SearchResult(false, true, count_);
            }
        } catch (const BreakCompare &) {
        }
        return SearchResult(false, linear, -1);
    }

    T *find(const T *item, bool linear = false, int start = 0, std::intptr_t extra = 0) const
    {
        const SearchResult r = search(item, linear, start, extra);
        return r.found() ? items_[r.position] : nullptr;
    }

    // order 1 ascending, anything else descending; a range other than the whole list
    // leaves a range sort state, after which searches are linear.
    void sort(int order = 1, std::intptr_t extra = 0, int from = 0, int to = -1)
    {
        const bool ascending = order == 1;
        sortState_ = ascending ? Ascending : Descending;
        if (!items_ || count_ <= 1)
            return;
        if (from < 0 || from >= count_)
            from = 0;
        if (to < from + 1 || to > count_)
            to = count_;
        if (from != 0 || to != count_)
            sortState_ = ascending ? RangeAscending : RangeDescending;
        try {
            quickSort(from, to - 1, ascending ? 1 : -1, extra);
        } catch (const BreakCompare &) {
        }
    }

protected:
    T **items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    mutable Compare compare_;
    int sortState_ = Unsorted;
    bool owns_;

private:
    void quickSort(int left, int right, int sense, std::intptr_t extra)
    {
        while (left < right) {
            int i = left;
            int j = right;
            const T *pivot = items_[(left + right) >> 1];
            do {
                // The bounds only matter for a compare policy that is not a strict order.
                while (i < right && sense * compare_.compare(items_[i], pivot, extra) < 0)
                    ++i;
                while (j > left && sense * compare_.compare(items_[j], pivot, extra) > 0)
                    --j;
                if (i <= j) {
                    std::swap(items_[i], items_[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            // Recurse into the smaller part and loop on the larger, so depth stays logarithmic.
            if (j - left < right - i) {
                if (left < j)
                    quickSort(left, j, sense, extra);
                left = i;
            } else {
                if (i < right)
                    quickSort(i, right, sense, extra);
                right = j;
            }
        }
    }
};

// Readable name of a type for error texts.
inline std::string typeNameOf(const std::type_info &type)
{
    int status = 0;
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name) ? name : type.name();
    std::free(name);
    return result;
}

template <class T, class Compare = CompareItem<T>, class Allocator = AllocatorItem<T>>
class List : public CustomList<T, Compare, Allocator>
{
public:
    using Base = CustomList<T, Compare, Allocator>;
    explicit List(bool owns = true) : Base(owns) {}

    // Creates a default item and appends it; only an owning list can.
    T *add()
    {
        if (!this->owns_) {
            const std::string text = "Function: " + typeNameOf(typeid(List)) +
                                     "::add.\r\nImpossible create object of the class.\r\n"
                                     "(Container == NO_CONTAINER_CLASS)";
            throw ListExcept(text.c_str());
        }
        T *item = Allocator::create();
        this->append(item);
        return item;
    }
};

} // namespace lst
