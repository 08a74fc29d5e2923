/*
 * Gathers the texts of one object into two parallel pointer arrays and hands them to a receiver in
 * a single call. extract waits for the process-wide turn, swaps in a fresh state and provider set,
 * resolves the location to a chain of nodes and starts collect on its last node. collect walks the
 * items of a node, appends its texts and calls itself for a stream that a provider recognises. The
 * arrays travel by address because growing one can move it. A stop request is noticed between
 * items, and a stopped run delivers nothing.
 */
#include "vfs/textextractor.h"

#include "vfs/textsink.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <cstdlib>
#include <cstring>

// ---- GrowPtrArray ----

namespace {

// Slots beyond this would overflow the record's size computation.
constexpr int64_t MaxSlots = (INT32_MAX - int64_t(sizeof(GrowPtrArray))) / int64_t(sizeof(void *));

size_t recordBytes(int64_t capacity)
{
    return sizeof(GrowPtrArray) + size_t(capacity) * sizeof(void *);
}

} // namespace

GrowPtrArray *GrowPtrArray::create(int capacity, int step, FreeFn freeFn)
{
    if (capacity < 0)
        capacity = 8;
    if (step <= 0)
        step = 8;
    if (capacity > MaxSlots)
        return nullptr;
    auto *a = static_cast<GrowPtrArray *>(std::malloc(recordBytes(capacity)));
    if (!a)
        return nullptr;
    a->freeFn = freeFn;
    a->step = step;
    a->capacity = capacity;
    a->count = 0;
    // store reads the old slot to decide whether to free it, so a slot that was never written must
    // read as null.
    std::memset(a->items(), 0, size_t(capacity) * sizeof(void *));
    return a;
}

void GrowPtrArray::destroy(GrowPtrArray *array)
{
    if (!array)
        return;
    // A store past the end leaves null slots below count, and these are skipped.
    for (int i = 0; i < array->count; ++i)
        if (array->items()[i] && array->freeFn)
            array->freeFn(array->items()[i]);
    std::free(array);
}

bool GrowPtrArray::store(GrowPtrArray **array, int index, void *element)
{
    GrowPtrArray *a = array ? *array : nullptr;
    if (!a || index < 0)
        return false;
    if (index >= a->capacity) {
        // Rounds up to the first multiple of step above index: with step 16, index 16 gives 16 *
        // (1 + 1) = 32 slots and index 40 gives 48. The arithmetic is 64-bit so that the limit is
        // tested before anything is narrowed to int32_t.
        const int64_t wanted = int64_t(a->step) * (int64_t(index) / a->step + 1);
        if (wanted > MaxSlots)
            return false;
        // A failed realloc leaves the old block alive and *array still points to it, so the caller
        // loses neither the array nor the element.
        auto *grown = static_cast<GrowPtrArray *>(std::realloc(a, recordBytes(wanted)));
        if (!grown)
            return false;
        // realloc carried the record along, so grown->capacity is still the old size here. The new
        // slots must be cleared before it is updated.
        std::memset(grown->items() + grown->capacity, 0, size_t(wanted - grown->capacity) * sizeof(void *));
        grown->capacity = int32_t(wanted);
        *array = a = grown;
    }
    void *&slot = a->items()[index];
    // Storing the pointer that is already there must not free it, or the slot would be left
    // dangling.
    if (slot && slot != element && a->freeFn)
        a->freeFn(slot);
    slot = element;
    if (a->count < index + 1)
        a->count = index + 1;
    return true;
}

bool GrowPtrArray::append(GrowPtrArray **array, void *element)
{
    return array && *array && store(array, (*array)->count, element);
}

KXTextCallbacks::~KXTextCallbacks() = default;
VFSMailItemMark::~VFSMailItemMark() = default;

// ---- TextExtractor ----

namespace {

// The registry keeps one provider set per task key and replaces it for every
// extraction, so extractions of the whole process take turns.
QMutex &extractionMutex()
{
    // A function-local static is built on first use, and C++ guarantees that this happens once
    // even when threads race for it.
    static QMutex mutex;
    return mutex;
}

constexpr int MaxItemName = 4095;
constexpr int TextReserve = 8192;

QByteArray timeoutNotice()
{
    const QString notice =
        QCoreApplication::translate("TextExtractor", "The document very big!\nImpossible quickly display the "
                                                     "preview.\nUse the contextual menu instead of quick "
                                                     "preview.");
    QByteArray out;
    TextAccumSink sink(&out);
    const QByteArray utf8 = notice.toUtf8();
    sink.putUtf8(utf8.constData(), utf8.size());
    return "\r\n\r\n" + out + "\r\n";
}

// The copy comes from malloc because the arrays release their elements with std::free. The extra
// byte holds the terminator, so empty input gives an empty string and null means only that memory
// ran out.
char *heapCopy(const QByteArray &bytes)
{
    char *copy = static_cast<char *>(std::malloc(size_t(bytes.size()) + 1));
    if (copy) {
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        copy[bytes.size()] = '\0';
    }
    return copy;
}

// Both strings are fresh copies owned by the arrays; a pair that cannot be stored whole
// is dropped whole, so the two arrays stay aligned.
void appendPair(GrowPtrArray **names, GrowPtrArray **texts, const QByteArray &name, const QByteArray &text)
{
    char *n = heapCopy(name);
    char *t = heapCopy(text);
    // Either copy may be the one that failed; free accepts null.
    if (!n || !t) {
        std::free(n);
        std::free(t);
        return;
    }
    if (!GrowPtrArray::append(names, n)) {
        std::free(n);
        std::free(t);
        return;
    }
    if (!GrowPtrArray::append(texts, t)) {
        std::free(t);
        // names already owns n, so storing null in its slot frees it through freeFn. Lowering
        // count then removes the emptied slot, and both arrays have the same length again.
        GrowPtrArray::store(names, (*names)->count - 1, nullptr);
        --(*names)->count;
    }
}

} // namespace

TextExtractor::TextExtractor(int key, VFSPluginRegistry *registry)
    : m_key(key), m_registry(registry ? registry : VFSPluginRegistry::instance())
{
}

TextExtractor::~TextExtractor()
{
    // The wait below gives this mutex up while it sleeps, which lets the ending extraction take it
    // and clear m_running. The flag is tested again after each wake.
    QMutexLocker lock(&m_stateMutex);
    m_closing = true;
    if (m_state)
        m_state->requestStop();
    // Only an extraction of this extractor uses it.
    while (m_running)
        m_idle.wait(&m_stateMutex);
}

void TextExtractor::stop()
{
    QMutexLocker lock(&m_stateMutex);
    if (m_state)
        m_state->requestStop();
}

void TextExtractor::extract(const vfs::VFSLoc &location, KXTextCallbacks *receiver, int)
{
    if (!receiver)
        return;
    QMutexLocker run(&extractionMutex());
    // Declared after the turn, so the end is told before the turn goes.
    struct Running
    {
        TextExtractor *self;
        ~Running()
        {
            // Runs on every way out of extract, early returns included. Holding the mutex keeps
            // the wake from falling between the destructor's test of m_running and its wait.
            QMutexLocker lock(&self->m_stateMutex);
            self->m_running = false;
            self->m_idle.wakeAll();
        }
    } running{this};

    // A fresh state and provider set for this extraction; the previous state goes only
    // after its set was replaced.
    auto fresh = std::make_unique<ExtractTaskState>(this);
    // Ownership moves into m_state below, so this plain pointer serves the rest of the run. It
    // stays valid because only the next extraction replaces m_state, and that one has to wait for
    // the turn.
    ExtractTaskState *state = fresh.get();
    VFSProviders *set = m_registry->createProviders(m_key, state);
    std::unique_ptr<ExtractTaskState> previous;
    {
        QMutexLocker lock(&m_stateMutex);
        previous = std::move(m_state);
        m_state = std::move(fresh);
        m_running = true;
        if (m_closing)
            state->requestStop();
    }
    previous.reset();

    HSNode *root = nullptr, *leaf = nullptr;
    if (set->resolve(location, &root, &leaf, nullptr) != VFS_OK || !leaf) {
        VFSProviders::releaseChain(leaf);
        return;
    }
    GrowPtrArray *names = GrowPtrArray::create(16, 16, &std::free);
    GrowPtrArray *texts = GrowPtrArray::create(16, 16, &std::free);
    if (names && texts) {
        const int r = collect(leaf, set, state, &names, &texts, 0);
        // collect also returns VFS_OK when it was stopped, so the flag is asked again here to hold
        // back a partial result.
        if (r == VFS_OK && !state->isStopped()) {
            const QByteArray where = location.toString(2).toUtf8();
            receiver->documentFields(names, texts, leaf->node->mimeType(), where.constData());
        }
    }
    GrowPtrArray::destroy(names);
    GrowPtrArray::destroy(texts);
    VFSProviders::releaseChain(leaf);
}

// VFS_UNSUPPORTED and VFS_MISSING_COMPONENT climb through all levels and cancel the whole result,
// while other failures cost only the item concerned. Nested texts land in the arrays at the place
// of their stream among the items.
int TextExtractor::collect(HSNode *link, VFSProviders *set, ExtractTaskState *state, GrowPtrArray **names,
                           GrowPtrArray **texts, int depth)
{
    VFSNode *node = link->node;
    const char *itemName = nullptr;
    for (int kind = node->nextItem(&itemName); kind != VFS_ITEM_NONE; kind = node->nextItem(&itemName)) {
        if (state->isStopped())
            return VFS_OK;
        const QByteArray name(itemName ? itemName : "");
        // The longest name accepted is 4094 bytes; a longer one ends the whole extraction, not
        // just this item.
        if (name.size() >= MaxItemName)
            return VFS_UNSUPPORTED;

        if (kind == VFS_ITEM_STREAM) {
            SBStream_ *raw = nullptr;
            int r = node->openStream(&raw, nullptr);
            // Both codes become VFS_UNSUPPORTED because the levels above pass on only that code
            // and VFS_MISSING_COMPONENT.
            if (r == VFS_NOT_APPLICABLE || r == VFS_NOTHING_TO_EXTRACT)
                return VFS_UNSUPPORTED;
            if (r == VFS_UNSUPPORTED || r == VFS_MISSING_COMPONENT)
                return r;
            if (r != VFS_OK || !raw)
                continue;
            SBStreamHolder holder(raw);
            // Recognising reads a sample and seeks back to the start, as TextProvider does, so the
            // stream has to be seekable first.
            makeRandomAccess(holder);
            // Too deep a chain of hops is passed over like content that cannot be read.
            if (holder.isNull() || depth >= MaxHops)
                continue;
            VFSNode *child = nullptr;
            // Content inside a node that has an owner gets that same owner; otherwise the node
            // itself becomes the owner.
            r = set->recognise(holder, node, node->owner ? node->owner : node, name.constData(), &child);
            if (r == VFS_UNSUPPORTED || r == VFS_MISSING_COMPONENT)
                return r;
            if (r != VFS_OK || !child)
                continue;
            const QByteArray scheme =
                child->provider && child->provider->plugin() ? child->provider->plugin()->identifier() : "";
            // Lives on the stack for the recursive call only. Its parent link is what lets the
            // mail search below climb out of nested content.
            HSNode hop(link, vfs::VFSLoc(link->location, vfs::VFSLocElement(scheme, name)), child);
            // The first call has depth 0, so a node at depth 32 still delivers its own texts while
            // its streams are passed over.
            r = collect(&hop, set, state, names, texts, depth + 1);
            if (r == VFS_UNSUPPORTED || r == VFS_MISSING_COMPONENT)
                return r;
        } else if (kind == VFS_ITEM_TEXT) {
            QByteArray text;
            text.reserve(TextReserve);
            TextAccumSink sink(&text);
            const int r = node->readText(&sink);
            if (r == VFS_UNSUPPORTED || r == VFS_MISSING_COMPONENT)
                return r;
            if (r != VFS_OK)
                continue;
            // A timed-out read keeps the text it got so far. With no text at all, the notice alone
            // still makes a pair.
            if (node->isTimedOut())
                text += timeoutNotice();
            if (!text.isEmpty())
                appendPair(names, texts, name, text);
        }
        // Child items are not part of a preview.
    }

    // The subject and date of the nearest enclosing mail item.
    for (HSNode *up = link->parent; up; up = up->parent) {
        // The mark is a separate base class beside VFSNode, so only dynamic_cast can get from one
        // to the other. The search starts at the parent, so a mail item does not count as
        // enclosing itself.
        if (!dynamic_cast<VFSMailItemMark *>(up->node))
            continue;
        for (const char *field : {"Subject", "Date"}) {
            const QByteArray text = fieldText(up->node, field).toUtf8();
            if (!text.isEmpty())
                appendPair(names, texts, field, text);
        }
        break;
    }
    return VFS_OK;
}

QString TextExtractor::fieldText(VFSNode *node, const char *field)
{
    if (!node)
        return QString();
    // Earlier reads may have moved the node's item position, so the selection starts from the
    // beginning.
    node->rewindItems();
    if (node->selectItem(VFS_ITEM_TEXT, field) != VFS_OK)
        return QString();
    QByteArray text;
    text.reserve(TextReserve);
    TextAccumSink sink(&text);
    if (node->readText(&sink) != VFS_OK)
        return QString();
    if (node->isTimedOut())
        text += timeoutNotice();
    return QString::fromUtf8(text);
}
