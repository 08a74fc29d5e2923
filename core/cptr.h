#pragma once
// Reference-counted holders. An object shared between threads or parts is created
// once, wrapped in a holder and passed around by copying the holder; the last copy
// releases the object. CPtr<T> hands the object out as const; SharedHolder<T> with a
// non-const T (the settings objects) hands it out for writing.

#include <atomic>

namespace trx {

// The default release: delete through the object's own (virtual) destructor.
struct DeleteRelease
{
    template <class T> void operator()(T *object) const { delete object; }
};

template <class T, class Release = DeleteRelease>
class SharedHolder
{
public:
    // An empty holder still owns a share of a record, with a null object.
    SharedHolder() : rec_(new Record(nullptr, false)) {}
    // Takes ownership of object; with noDelete the object is never released.
    explicit SharedHolder(T *object, bool noDelete = false) : rec_(new Record(object, noDelete)) {}
    SharedHolder(const SharedHolder &other) : rec_(other.rec_) { ++rec_->count; }
    SharedHolder &operator=(const SharedHolder &other)
    {
        // Take the new share first, so assigning a holder of the same record is safe.
        Record *taken = other.rec_;
        ++taken->count;
        release();
        rec_ = taken;
        return *this;
    }
    ~SharedHolder() { release(); }

    T *get() const { return rec_->object; }
    T *operator->() const { return rec_->object; }
    T &operator*() const { return *rec_->object; }
    bool isNull() const { return rec_->object == nullptr; }
    explicit operator bool() const { return rec_->object != nullptr; }
    bool noDelete() const { return rec_->noDelete; }
    // Number of holders sharing this record (for diagnostics and tests).
    int useCount() const { return rec_->count.load(); }

    friend bool operator==(const SharedHolder &a, const SharedHolder &b) { return a.get() == b.get(); }
    friend bool operator!=(const SharedHolder &a, const SharedHolder &b) { return a.get() != b.get(); }

private:
    struct Record
    {
        Record(T *o, bool nd) : object(o), count(1), noDelete(nd) {}
        T *object;
        std::atomic<int> count;
        bool noDelete;
    };

    void release()
    {
        if (--rec_->count == 0) {
            if (rec_->object && !rec_->noDelete)
                Release()(rec_->object);
            delete rec_;
        }
        rec_ = nullptr;
    }

    Record *rec_;
};

} // namespace trx

// The holder of a constant object: the CPtr family of the system.
template <class T, class Release = trx::DeleteRelease>
using CPtr = trx::SharedHolder<const T, Release>;
