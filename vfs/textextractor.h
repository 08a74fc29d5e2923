#pragma once
// Everything a preview shows about one object: each text its node and the content inside
// it deliver, under the item's name, plus the subject and date of the mail item that
// encloses the object. The search program builds one extractor and calls it from its
// preview.

#include "core/vfsloc.h"
#include "vfs/vfsplugin.h"
#include "vfs/vfsregistry.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <cstdint>
#include <memory>

// A growable array of pointers that owns its elements through the free function; the
// record is followed in memory by the element slots. Made and grown with the C
// allocator; a failed allocation leaves the array as it was and the store undone.
struct GrowPtrArray
{
    using FreeFn = void (*)(void *);

    FreeFn freeFn;
    int32_t step;
    int32_t capacity;
    int32_t count;

    void **items() { return reinterpret_cast<void **>(this + 1); }
    void *const *items() const { return reinterpret_cast<void *const *>(this + 1); }
    const char *text(int i) const
    {
        return i >= 0 && i < count ? static_cast<const char *>(items()[i]) : nullptr;
    }

    // A capacity below 0 and a step of 0 or less become 8; null when memory is short.
    static GrowPtrArray *create(int capacity, int step, FreeFn freeFn);
    // Frees every element below count, then the record.
    static void destroy(GrowPtrArray *array);
    // Stores element at index, freeing the one there and growing as needed; false when
    // the array could not grow (the element then stays the caller's).
    static bool store(GrowPtrArray **array, int index, void *element);
    static bool append(GrowPtrArray **array, void *element);
};

// The preview's receiver of one extraction's result.
class KXTextCallbacks
{
public:
    virtual ~KXTextCallbacks();
    // names and texts hold the pairs at the same index (UTF-8, zero-terminated), the
    // MIME type is the object node's (null when it has none) and the location the text
    // form with its root. Everything is valid only during the call.
    virtual void documentFields(const GrowPtrArray *names, const GrowPtrArray *texts, const char *mimeType,
                                const char *location) = 0;
};

// Mail item nodes (the mail library's) carry this mark too, so the extractor finds the
// mail that encloses an object without depending on that library.
class VFSMailItemMark
{
public:
    virtual ~VFSMailItemMark();
};

class TextExtractor
{
public:
    // The search program passes the extraction task key (1).
    explicit TextExtractor(int key, VFSPluginRegistry *registry = nullptr);
    // Stops its own running extraction and waits for it to end; never for another
    // extractor's, which may be held in the file system of a dead mount.
    ~TextExtractor();
    TextExtractor(const TextExtractor &) = delete;
    TextExtractor &operator=(const TextExtractor &) = delete;

    // Runs one extraction on the calling thread and hands the result to receiver, unless
    // it was stopped or failed. Extractions of the process run one at a time. limit is
    // not read.
    void extract(const vfs::VFSLoc &location, KXTextCallbacks *receiver, int limit);
    // Ends the running extraction at its next check; it calls no receiver. Any thread.
    void stop();

    // The text of a node's text item of that name; null when there is none.
    static QString fieldText(VFSNode *node, const char *field);

    // Deepest chain of content hops followed (an archive in an archive ...).
    static constexpr int MaxHops = 32;

private:
    int collect(HSNode *link, VFSProviders *set, ExtractTaskState *state, GrowPtrArray **names,
                GrowPtrArray **texts, int depth);

    int m_key;
    VFSPluginRegistry *m_registry;
    // The state of the running extraction (or of the last one); each extraction has its
    // own, so a later one never clears a stop meant for an earlier one.
    QMutex m_stateMutex;
    std::unique_ptr<ExtractTaskState> m_state;
    bool m_closing = false;
    bool m_running = false; // an extraction of this extractor holds the process's turn
    QWaitCondition m_idle;  // m_running went false
};
