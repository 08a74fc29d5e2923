/*
 * Turns a store's folder tree into records that are loaded on demand: a folder record has a list
 * of sub-folders and a list of items, and each list reads its rows when it is first enumerated or,
 * for folders, searched. A change mark only sets a flag; the next enumeration from the start
 * empties the list and reads it again. Lists hold their own references to store and folder, while
 * items get a weak pointer back to their list and reopen their message through it.
 */
#include "mail/outlook/mapifolderdata.h"

#include "core/errorjournal.h"
#include "mail/maildate.h"
#include "mail/outlook/mapiitemdata.h"

#include <atomic>

using namespace mapi;
using namespace outlooktags;

namespace {

// Lists at depths 0 to 64 are searched, 65 levels in all; a deeper or endlessly nested hierarchy
// ends in null instead of exhausting the stack.
constexpr int MaxFindDepth = 64;

std::atomic<ErrorJournal *> g_journal{nullptr};

// Compares the whole tag, identifier and type together, because MAPI reports a property it cannot
// give under the same identifier with the type PT_ERROR; such a value must not be read as data.
bool carries(const PropValue &v, ULONG tag)
{
    return v.ulPropTag == tag;
}

std::shared_ptr<MAPIFolderData> findBelow(MAPIFolderDataList &list, const QString &identifier, int depth);

// Takes one more reference, for a Ref that holds it.
template <class T> T *addRef(T *object)
{
    if (object)
        object->AddRef();
    return object;
}

} // namespace

void setOutlookErrorJournal(ErrorJournal *journal)
{
    g_journal.store(journal);
}

qint64 filetimeToMs(const FILETIME &time)
{
    // Whole arithmetic in UTC: no local-time round trip, milliseconds kept.
    const quint64 ticks = quint64(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    // Stores write a zero time (or all ones) for "never"; it is no date, not the year 1601.
    if (isNoFileTime(ticks))
        return 0;
    // For example 116444736010000000 ticks are 11644473601000 ms since 1601; less the
    // 11644473600000 ms up to 1970 that gives 1000, one second past the epoch. The division drops
    // anything below a millisecond.
    return qint64(ticks / 10000ULL) - 11644473600000LL;
}

// --- MAPIFolderDataList ---

// The list keeps what it reads through, whatever happens to its folder record.
MAPIFolderDataList::MAPIFolderDataList(const MAPIFunctions *functions, MsgStore *store, Folder *folder,
                                       std::shared_ptr<MAPINamedTags> named)
    : m_functions(functions), m_store(addRef(store)), m_folder(addRef(folder)), m_named(std::move(named))
{
}

MAPIFolderDataList::~MAPIFolderDataList()
{
    clear();
}

// Leaves the loaded flag alone: a list that was loaded stays empty after this until it is marked
// changed or appended to.
void MAPIFolderDataList::clear()
{
    m_entries.clear();
    m_cursor = 0;
}

void MAPIFolderDataList::append(const std::shared_ptr<MAPIFolderData> &folder)
{
    if (folder)
        m_entries.push_back(folder);
}

void MAPIFolderDataList::ensureLoaded()
{
    if (m_changed) {
        clear();
        m_changed = false;
        m_loaded = false;
    }
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
}

// The cursor belongs to the list, so two interleaved enumerations would disturb each other.
// Without first, nothing is loaded.
std::shared_ptr<MAPIFolderData> MAPIFolderDataList::next(bool first)
{
    if (first) {
        ensureLoaded();
        m_cursor = 0;
    }
    if (m_cursor >= m_entries.size())
        return nullptr;
    return m_entries[m_cursor++];
}

// Appends to the entries without clearing them, so a second call would double the folders;
// ensureLoaded() and loadIfNeeded() guard against that with the loaded flag.
void MAPIFolderDataList::Load()
{
    if (!m_functions)
        return;
    Ref<Folder> folder;
    // A list with a folder reads that folder; one with only a store starts at the top of the
    // user-visible tree, found through the store's IPM subtree property.
    if (m_folder) {
        folder.reset(addRef(m_folder.get()));
    } else if (m_store) {
        PropValues *subtree = nullptr;
        if (!failed(HrGetOneProp(m_store.get(), PR_IPM_SUBTREE_ENTRYID, &subtree)) && subtree) {
            const QByteArray id = subtree->values.empty() ? QByteArray() : subtree->values[0].bin;
            m_functions->free(subtree);
            ULONG type = 0;
            Unknown *object = nullptr;
            if (!failed(m_store->OpenEntry(id, IID_None, 0, &type, &object)) && object) {
                // OpenEntry gives a generic object; the cast is valid only when the reported type
                // is a folder, and anything else has to be released here.
                if (type == MAPI_FOLDER)
                    folder.reset(static_cast<Folder *>(object));
                else
                    object->Release();
            }
        }
    }
    if (!folder)
        return;
    Ref<Table> table;
    // An exception from the provider's call is written to the journal and ends the load; a failure
    // code ends it without a journal line.
    try {
        if (folder->GetHierarchyTable(0, table.out()) != S_OK || !table)
            return;
    } catch (...) {
        if (ErrorJournal *journal = g_journal.load())
            journal->write(QStringLiteral("MAPIFolderDataList::Load  Throw unhandled exception in COM-method "
                                          "IMAPIFolder::GetHierarchyTable"));
        return;
    }
    const std::vector<ULONG> columns{PR_ENTRYID, PR_DISPLAY_NAME_W};
    RowSet *rows = nullptr;
    const HRESULT hr = HrQueryAllRows(table.get(), &columns, nullptr, nullptr, 0, &rows);
    table.reset();
    if (failed(hr) || !rows)
        return;
    for (const Row &row : rows->rows) {
        if (row.props.empty() || !carries(row.props[0], PR_ENTRYID))
            continue;
        ULONG type = 0;
        Unknown *object = nullptr;
        if (folder->OpenEntry(row.props[0].bin, IID_None, 0, &type, &object) != S_OK || !object)
            continue;
        if (type != MAPI_FOLDER) {
            object->Release();
            continue;
        }
        auto *sub = static_cast<Folder *>(object);
        m_entries.push_back(std::make_shared<MAPIFolderData>(m_functions, m_store.get(), sub, m_named));
        sub->Release(); // the record holds its own reference
    }
    FreeProws(rows);
}

// Looks at the direct entries only and does not load. Erasing shifts later positions, so the
// cursor goes back to the start; an enumeration under way then begins again.
std::shared_ptr<MAPIFolderData> MAPIFolderDataList::remove(const QString &identifier)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((*it)->identifier() == identifier) {
            std::shared_ptr<MAPIFolderData> gone = *it;
            m_entries.erase(it);
            m_cursor = 0;
            return gone;
        }
    }
    return nullptr;
}

namespace {

// Each entry is tested before its own sub-folders, which are loaded as the search reaches them; a
// miss therefore reads the whole tree down to the depth limit. Change marks stay set, so the
// search can work on entries from before a change.
std::shared_ptr<MAPIFolderData> findBelow(MAPIFolderDataList &list, const QString &identifier, int depth)
{
    if (depth > MaxFindDepth)
        return nullptr;
    list.loadIfNeeded();
    // A copy, so records stay alive while the search descends.
    const std::vector<std::shared_ptr<MAPIFolderData>> entries = list.entries();
    for (const auto &e : entries) {
        if (e->identifier() == identifier)
            return e;
        if (auto found = findBelow(e->subFolders(), identifier, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<MAPIFolderData> MAPIFolderDataList::find(const QString &identifier)
{
    return findBelow(*this, identifier, 0);
}

// --- MAPIItemDataList ---

MAPIItemDataList::MAPIItemDataList(const MAPIFunctions *functions, MsgStore *store, Folder *folder,
                                   std::shared_ptr<MAPINamedTags> named)
    : m_functions(functions), m_store(addRef(store)), m_folder(addRef(folder)), m_named(std::move(named))
{
}

MAPIItemDataList::~MAPIItemDataList()
{
    clear();
}

void MAPIItemDataList::clear()
{
    m_entries.clear();
    m_cursor = 0;
}

// Loads only on an enumeration from the start. The loaded flag is set before load(), so a failed
// read is not repeated until markChanged().
std::shared_ptr<MAPIItemData> MAPIItemDataList::next(bool first)
{
    if (first) {
        if (m_changed) {
            clear();
            m_changed = false;
            m_loaded = false;
        }
        if (!m_loaded) {
            m_loaded = true;
            load();
        }
        m_cursor = 0;
    }
    if (m_cursor >= m_entries.size())
        return nullptr;
    return m_entries[m_cursor++];
}

void MAPIItemDataList::load()
{
    if (!m_folder)
        return;
    Ref<Table> table;
    if (m_folder->GetContentsTable(0, table.out()) != S_OK || !table)
        return;
    const std::vector<ULONG> columns{PR_ENTRYID, PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_CLASS_W,
                                     PR_LAST_MODIFICATION_TIME, PR_MESSAGE_SIZE};
    RowSet *rows = nullptr;
    const HRESULT hr = HrQueryAllRows(table.get(), &columns, nullptr, nullptr, 0, &rows);
    if ((hr != S_OK && hr != MAPI_W_ERRORS_RETURNED) || !rows) {
        FreeProws(rows);
        return;
    }
    // Works only while a shared pointer owns this list; otherwise the weak pointer is empty and
    // the items could not reopen their messages.
    std::weak_ptr<MAPIItemDataList> self = weak_from_this();
    for (const Row &row : rows->rows) {
        if (row.props.size() != columns.size() || !carries(row.props[0], PR_ENTRYID) ||
            !carries(row.props[2], PR_MESSAGE_CLASS_W))
            continue;
        const qint64 delivery =
            carries(row.props[1], PR_MESSAGE_DELIVERY_TIME) ? filetimeToMs(row.props[1].ft) : 0;
        const qint64 modified =
            carries(row.props[3], PR_LAST_MODIFICATION_TIME) ? filetimeToMs(row.props[3].ft) : 0;
        // MAPI's size is a signed 32-bit value; going through uint32_t keeps sizes from 2 GiB up
        // positive, so -2147483648 becomes 2147483648.
        const qint64 size = carries(row.props[4], PR_MESSAGE_SIZE) ? qint64(uint32_t(row.props[4].l)) : 0;
        const QString cls = row.props[2].str.toUpper();
        const QString id = mapiHex(row.props[0].bin);
        std::shared_ptr<MAPIItemData> item;
        qint64 time = modified;
        // The comparison is for the exact class in any letter case: "ipm.task" gives a task, while
        // "IPM.Task.Custom" falls through to the mail kind.
        if (cls == QLatin1String("IPM.APPOINTMENT"))
            item = std::make_shared<AppointmentItemData>(m_functions, self, id, m_named);
        else if (cls == QLatin1String("IPM.CONTACT"))
            item = std::make_shared<ContactItemData>(m_functions, self, id, m_named);
        else if (cls == QLatin1String("IPM.TASK"))
            item = std::make_shared<TaskItemData>(m_functions, self, id, m_named);
        else if (cls == QLatin1String("IPM.STICKYNOTE"))
            item = std::make_shared<NoteItemData>(m_functions, self, id, m_named);
        else {
            item = std::make_shared<MailItemData>(m_functions, self, id, m_named);
            // Mail is dated by its delivery, the other kinds by their last change; mail without a
            // delivery time gets 0.
            time = delivery;
        }
        item->setTime(time);
        item->setSize(size);
        m_entries.push_back(item);
    }
    FreeProws(rows);
}

Message *MAPIItemDataList::openMessage(const QString &identifier)
{
    if (!m_folder)
        return nullptr;
    const QByteArray id = QByteArray::fromHex(identifier.toLatin1());
    ULONG type = 0;
    Unknown *object = nullptr;
    if (m_folder->OpenEntry(id, IID_None, 0, &type, &object) != S_OK || !object)
        return nullptr;
    if (type != MAPI_MESSAGE) {
        object->Release();
        return nullptr;
    }
    return static_cast<Message *>(object);
}

// --- MAPIFolderData ---

MAPIFolderData::MAPIFolderData(const MAPIFunctions *functions, MsgStore *store, Folder *folder, const QString &name,
                               const QString &identifier, std::shared_ptr<MAPINamedTags> named)
    : m_subFolders(functions, store, folder, named = named ? named : std::make_shared<MAPINamedTags>()),
      m_name(name), m_identifier(identifier), m_folder(addRef(folder))
{
    // The initialiser of m_subFolders has already replaced a null named with a new table, and it
    // runs before this body, so both lists share that one.
    m_items = std::make_shared<MAPIItemDataList>(functions, store, folder, named);
}

MAPIFolderData::MAPIFolderData(const MAPIFunctions *functions, MsgStore *store, Folder *folder,
                               std::shared_ptr<MAPINamedTags> named)
    : m_subFolders(functions, store, folder, named), m_folder(addRef(folder))
{
    m_items = std::make_shared<MAPIItemDataList>(functions, store, folder, named);
    if (!functions || !folder)
        return;
    try {
        const std::vector<ULONG> tags{PR_DISPLAY_NAME_W, PR_ENTRYID};
        PropValues *values = nullptr;
        if (folder->GetProps(&tags, MAPI_UNICODE, &values) == S_OK && values && values->values.size() == 2) {
            if (carries(values->values[0], PR_DISPLAY_NAME_W))
                m_name = values->values[0].str;
            if (carries(values->values[1], PR_ENTRYID))
                m_identifier = mapiHex(values->values[1].bin);
        }
        functions->free(values);
    } catch (...) {
        // The record keeps what it has.
    }
}

MAPIFolderData::~MAPIFolderData() = default;

std::shared_ptr<MAPIFolderData> MAPIFolderData::find(const QString &identifier)
{
    return m_subFolders.find(identifier);
}

// Reads nothing: both lists reload at their next enumeration from the start, and the sub-folder
// list lets go of its present records then.
bool MAPIFolderData::markChanged()
{
    m_subFolders.markChanged();
    m_items->markChanged();
    return true;
}
