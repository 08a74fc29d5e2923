/*
 * Keeps the tree of mail, contacts, calendar, to-do and journal folders in step with the Notes
 * databases behind it. loadStructure builds a root, one record per database and the folders below;
 * loadItems then fills a folder by walking its view. A timer tick runs checkDatabaseUpdate, which
 * walks documents changed since lastCheck_, files each one in a folder and emits elementChanged.
 * Records are owned by their parents and items by items_, so index_, item lists and folder links
 * hold plain pointers. mutex_ serialises checks and filing and must be recursive, since these
 * methods nest; listMutex_ guards the lists and is taken last.
 */
#include "mail/lotus/lotusbase.h"

#include "core/settingsfiles.h"
#include "mail/lotus/lndocument.h"
#include "mail/lotus/lnitem.h"
#include "mail/lotus/lotuserror.h"
#include "platform/process.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace lotus {

namespace {

// Read when a base is constructed, where it starts the timer; a value of zero or less leaves that
// base without a timer.
std::atomic<int> g_interval{10000};

// These names serve twice: as the outline asked of a database and as the category that ties
// folders to items. Filing compares a folder's category with LNItem::category(), so both sides
// must use the same text.
const char kMail[] = "MailOutline";
const char kContacts[] = "Contacts&Groups";
const char kCalendar[] = "CalendarOutline";
const char kToDo[] = "ToDoOutline";
const char kJournal[] = "JournalOutline";

// Returns an empty string unless the setting names an existing file by absolute path. A relative
// path is refused because it would depend on the working directory of the process.
QString clientPathFromSettings()
{
    SettingsPtr settings = userSettings();
    QString path;
    if (settings) {
        // The settings mutex is held just for the read; the file tests below run without it.
        QMutexLocker lock(&settings->mutex());
        path = settings->value(QStringLiteral("LOTUS/client_path")).toString();
    }
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute() || !info.isFile())
        return QString();
    return path;
}

// Whether an outline entry of a database kind becomes a folder.
bool keepEntry(const QString &category, const QString &name)
{
    // Mail lists the entries to drop and keeps the rest, while the other kinds list what to keep,
    // apart from the calendar, which drops a single view. A category not named here keeps nothing.
    if (category == QLatin1String(kMail))
        return !QStringList{QStringLiteral("($All)"), QStringLiteral("Threads"), QStringLiteral("($Trash)"),
                            QStringLiteral("JunkMail"), QStringLiteral("($Follow-Up)")}
                    .contains(name);
    if (category == QLatin1String(kContacts))
        return name == QLatin1String("People");
    if (category == QLatin1String(kCalendar))
        return name != QLatin1String("($Meetings)");
    if (category == QLatin1String(kToDo))
        return name == QLatin1String("Tasks");
    if (category == QLatin1String(kJournal))
        return name == QLatin1String("($All)") || name == QLatin1String("($SoftDeletions)");
    return false;
}

// A value that is not a date never counts as later, so a document lacking one of its two times is
// judged by the other.
bool laterThan(const nx::NVariant &time, const nx::NVariant &than)
{
    return time.isDate() && time.toDouble() > than.toDouble();
}

} // namespace

void LNFolder::addItem(LNItem *item)
{
    addSortedUnique(items, item);
}

void LNFolder::removeItem(LNItem *item)
{
    // Compares pointers, not identifiers, and runs from the end so that a removal does not shift
    // entries still to be visited.
    for (int i = items.count() - 1; i >= 0; --i)
        if (items.at(i) == item)
            items.removeAt(i);
}

void LotusNotesBase::setCheckIntervalMs(int ms)
{
    g_interval = ms;
}

int LotusNotesBase::checkIntervalMs()
{
    return g_interval;
}

LotusNotesBase::LotusNotesBase() : session_(std::make_unique<LotusSession>())
{
    if (session_->isNull())
        throw exceptFromText(QStringLiteral("Error of session LotusNotes"),
                             QStringLiteral("lotus::LotusNotesBase::LotusNotesBase"), 0);
    // With a direct connection the check runs in the thread that emits the timeout, so it must
    // take its own locks. A tick that arrives before the check time is set returns at the null
    // test of lastCheck_.
    connect(&timer_, &LocalTimer::timeout, this, &LotusNotesBase::checkDatabaseUpdate, Qt::DirectConnection);
    if (g_interval > 0)
        timer_.start(g_interval);
    initLastCheckTime(this);
    clientPath_ = clientPathFromSettings();
}

LotusNotesBase::~LotusNotesBase()
{
    // The timer is stopped before mutex_ is taken, because its slot needs the same mutex and the
    // two could otherwise wait for each other.
    timer_.stop(true);
    QMutexLocker lock(&mutex_);
    lastCheck_.reset();
    // The index goes before the roots since it holds bare pointers to records that the roots own.
    index_.clear();
    roots_.clear();
    items_.clear();
}

nx::NRef<nx::DateTime> LotusNotesBase::lastCheckTime() const
{
    // The reference is copied under the lock, but the object is shared: checkDatabaseUpdate
    // changes its date in place, so a holder sees the new time.
    QMutexLocker lock(&mutex_);
    return lastCheck_;
}

void LotusNotesBase::setLastCheckTime(const nx::NRef<nx::DateTime> &time)
{
    QMutexLocker lock(&mutex_);
    lastCheck_ = time;
}

// --- The folder tree ---------------------------------------------------------------

std::vector<LNFolder *> LotusNotesBase::rootFolders()
{
    // Returns a copied list, so callers can walk it without the lock; the records still belong to
    // the base and must not be deleted.
    QMutexLocker lock(&listMutex_);
    std::vector<LNFolder *> out;
    for (const auto &r : roots_)
        out.push_back(r.get());
    return out;
}

// Covers indexed folders only. The user's root and the database records are never passed to
// addToIndex, so filing and clearing do not visit them.
std::vector<LNFolder *> LotusNotesBase::allFolders()
{
    QMutexLocker lock(&listMutex_);
    std::vector<LNFolder *> out;
    for (const auto &e : index_)
        out.push_back(e.second);
    return out;
}

LNFolder *LotusNotesBase::folderByViewName(const QString &viewName)
{
    QMutexLocker lock(&listMutex_);
    const auto it = index_.find(viewName);
    return it == index_.end() ? nullptr : it->second;
}

// Takes ownership and hands it to the parent, whose subFolders keep the record alive for the
// index. The bare pointer is taken first because the move empties the unique_ptr.
LNFolder *LotusNotesBase::addToIndex(std::unique_ptr<LNFolder> folder, LNFolder *parent)
{
    QMutexLocker lock(&listMutex_);
    LNFolder *f = folder.get();
    index_.emplace(f->viewName, f);
    parent->subFolders.push_back(std::move(folder));
    return f;
}

void LotusNotesBase::loadStructure()
{
    // A loaded tree is kept for good: later mail folders are added by buildMailFolderHierarchy,
    // not by loading again.
    if (failed() || loaded_)
        return;
    BusyGuard busy(this);
    try {
        auto root = std::make_unique<LNFolder>(session_->userName(), QStringLiteral("($UserName)"), nullptr,
                                               QString(), QString(), nullptr, this);
        LNFolder *r = root.get();
        {
            QMutexLocker lock(&listMutex_);
            roots_.push_back(std::move(root));
        }
        loadDatabase(r, QStringLiteral("Mail"), QStringLiteral("($Mail)"), QLatin1String(kMail));
        loadDatabase(r, QStringLiteral("Contacts"), QStringLiteral("($Contacts)"), QLatin1String(kContacts));
        loadDatabase(r, QStringLiteral("Calendar"), QStringLiteral("($Calendar)"), QLatin1String(kCalendar));
        loadDatabase(r, QStringLiteral("ToDo"), QStringLiteral("($ToDo)"), QLatin1String(kToDo));
        loadDatabase(r, QStringLiteral("Personal Journal"), QStringLiteral("($JournalOutline)"),
                     QLatin1String(kJournal));
        // loadDatabase handles its own COM errors in part, so reaching this point does not prove
        // success; the failure state is asked as well.
        if (!failed())
            loaded_ = true;
    } catch (const nx::ComError &e) {
        handleComError(this, e);
    }
}

void LotusNotesBase::loadDatabase(LNFolder *root, QString label, const QString &viewName,
                                  const QString &category)
{
    if (failed())
        return;
    BusyGuard busy(this);
    if (!hasSession())
        return;
    nx::NRef<nx::Session> s = session_->session();
    // Mail, calendar and to-do share this one mail database and differ only in the outline they
    // read. Contacts and journal replace both values below, with an empty server name for the
    // local machine.
    QString server = s->readSetting(QStringLiteral("MailServer"), nx::kVTrue);
    QString file = s->readSetting(QStringLiteral("MailFile"), nx::kVTrue);
    if (category == QLatin1String(kContacts)) {
        server.clear();
        file = QStringLiteral("names.nsf");
    } else if (category == QLatin1String(kJournal)) {
        server.clear();
        // The first journal file that opens wins and also sets the label. If neither opens, no
        // record is added to the tree.
        if (s->openDatabase(server, QStringLiteral("journal.nsf"), nx::kVFalse)) {
            file = QStringLiteral("journal.nsf");
            label = QStringLiteral("Personal Journal");
        } else if (s->openDatabase(server, QStringLiteral("notebook.nsf"), nx::kVFalse)) {
            file = QStringLiteral("notebook.nsf");
            label = QStringLiteral("Notebook");
        } else {
            return;
        }
    }
    nx::NRef<nx::Database> db = s->openDatabase(server, file, nx::kVTrue);
    if (!db)
        return;
    auto record = std::make_unique<LNFolder>(label, viewName, db, category, QString(), root);
    LNFolder *dbRecord = record.get();
    // The error is caught inside the method so that the record is still attached below. Its
    // children may already be in index_, and dropping the record here would leave those pointers
    // dangling.
    try {
        nx::NRef<nx::Outline> outline = db->getOutline(category);
        if (outline) {
            for (nx::NRef<nx::OutlineEntry> e = outline->getFirstEntry(); e; e = outline->getNextEntry(e)) {
                if (e->getEntryKind() != 2187)
                    continue;
                QString name = e->getEntryTarget();
                // The target may hold a title and an alias; what follows the first bar is the name
                // used. For example, "Inbox|($Inbox)" has its bar at 5, so mid(6) gives
                // "($Inbox)". A target without a bar is used whole.
                const int bar = name.indexOf(QLatin1Char('|'));
                if (bar >= 0)
                    name = name.mid(bar + 1);
                if (!keepEntry(category, name))
                    continue;
                const QString entryLabel = e->getEntryLabel();
                nx::NRef<nx::View> view = db->getView(name);
                // Kept for placeBySelectionFormulas, which skips folders whose formula is empty.
                // An entry without a view therefore still appears in the tree but cannot receive
                // items that way.
                const QString formula = view ? view->getSelectionFormula() : QString();
                addToIndex(std::make_unique<LNFolder>(entryLabel, name, db, category, formula, dbRecord),
                           dbRecord);
            }
        }
        if (category == QLatin1String(kMail)) {
            // An anchor for the user's own folders. It has to be indexed before the next call,
            // which finds it by this view name and does not need the database record to hang under
            // the root yet.
            addToIndex(std::make_unique<LNFolder>(QStringLiteral("Folders"), QStringLiteral("($Folders)"), db,
                                                  category, QString(), dbRecord),
                       dbRecord);
            buildMailFolderHierarchy();
        }
    } catch (const nx::ComError &e) {
        handleComError(this, e);
    }
    QMutexLocker lock(&listMutex_);
    root->subFolders.push_back(std::move(record));
}

// Adds records for mail folders that are not indexed yet, so it can run at load and again at each
// check. Without a "($Folders)" record, as before the mail database is loaded, it does nothing.
void LotusNotesBase::buildMailFolderHierarchy()
{
    QMutexLocker lock(&mutex_);
    BusyGuard busy(this);
    if (failed())
        return;
    try {
        LNFolder *folders = folderByViewName(QStringLiteral("($Folders)"));
        if (!folders)
            return;
        // Thrown to reach the handler below, so a missing database is treated like a failed Notes
        // call.
        if (!folders->database)
            throw nx::ComError(nx::kPointer);
        const nx::NVariant views = folders->database->getViews();
        QStringList names;
        for (int i = 0; i < views.arrayLength(); ++i) {
            const nx::NVariant element = views.at(i);
            if (element.type() != nx::NVariant::Dispatch)
                continue;
            nx::NRef<nx::View> view = nx::viewFromVariant(element);
            if (!view || view->isFolder() != nx::kVTrue)
                continue;
            const QString name = view->getViewName();
            // Names in parentheses are hidden ones by Notes convention, such as "($Inbox)"; those
            // come from the outline, not from here.
            if (!name.isEmpty() && !name.startsWith(QLatin1Char('(')))
                names << name;
        }
        // Sorting puts a parent before its children, because a prefix sorts before any longer
        // name; the loop below needs the parent's record to exist.
        names.sort(Qt::CaseSensitive);
        for (const QString &name : names) {
            const QStringList parts = name.split(QLatin1Char('\\'));
            for (int i = 0; i < parts.size(); ++i) {
                // Each prefix of the name is tried in turn. With "Work" indexed, "Work\2024\Q1"
                // skips "Work" at i = 0, adds "Work\2024" under it at i = 1, and adds the full
                // path under that at i = 2. The label is the last part alone, while the whole path
                // is the view name.
                const QString path = parts.mid(0, i + 1).join(QLatin1Char('\\'));
                if (folderByViewName(path))
                    continue;
                LNFolder *parent = nullptr;
                if (parts.size() == 1)
                    parent = folders;
                else if (i > 0)
                    parent = folderByViewName(parts.mid(0, i).join(QLatin1Char('\\')));
                if (!parent)
                    continue;
                // The formula stays empty, so documents reach these folders through their folder
                // references and not through placeBySelectionFormulas.
                addToIndex(std::make_unique<LNFolder>(parts.at(i), path, folders->database,
                                                      QLatin1String(kMail), QString(), parent),
                           parent);
            }
        }
    } catch (const nx::ComError &e) {
        handleComError(this, e);
    }
}

void LotusNotesBase::loadItems(LNFolder *folder, const StopTest &stopTest)
{
    if (!folder)
        return;
    // Once the reader has failed, the folder is emptied instead of loaded. Links are cleared
    // first, and only those that point here, since an item may have moved on to another folder.
    if (failed()) {
        QMutexLocker lock(&listMutex_);
        for (int i = 0; i < folder->items.count(); ++i)
            if (folder->items.at(i)->folder == folder)
                folder->items.at(i)->folder = nullptr;
        folder->items.clear();
        return;
    }
    if (folder->itemsLoaded)
        return;
    waitMutex();
    QMutexLocker fl(&folder->mutex);
    // Tested again under the folder mutex: another thread may have finished the load while this
    // one waited.
    if (folder->itemsLoaded)
        return;
    BusyGuard busy(this);
    bool stopped = false;
    try {
        nx::NRef<nx::View> view = folder->database ? folder->database->getView(folder->viewName) : nullptr;
        if (view) {
            for (nx::NRef<nx::Document> doc = view->getFirstDocument(); doc;
                 doc = view->getNextDocument(doc)) {
                LNItem *item = findOrCreateItem(doc);
                bool unfiled = false;
                {
                    QMutexLocker lock(&listMutex_);
                    unfiled = item && !item->folder;
                }
                // Only an item without a folder is filed, so a document shown by several views
                // stays with the folder that reached it first. listMutex_ is already released here
                // because moveItemToFolder takes it.
                if (unfiled && item->category() == folder->category)
                    moveItemToFolder(item, folder);
                // Asked after filing, so the document in hand is not lost. A stopped walk leaves
                // itemsLoaded false, and the next call starts from the first document, reusing the
                // items already made.
                if (stopTest && stopTest()) {
                    stopped = true;
                    break;
                }
            }
        }
        // A view that cannot be found also counts as loaded, with no items, unless the reader has
        // failed.
        if (!stopped && !failed())
            folder->itemsLoaded = true;
    } catch (const nx::ComError &e) {
        handleComError(this, e);
    }
}

// Gives one LNItem per primary identifier, so a document met in a view and again in a check is the
// same object. The pointer stays owned by items_.
LNItem *LotusNotesBase::findOrCreateItem(const nx::NRef<nx::Document> &document)
{
    BusyGuard busy(this);
    if (!document)
        throw nx::ComError(nx::kPointer);
    const QString key = document->getPrimaryId();
    {
        QMutexLocker lock(&listMutex_);
        const auto it = items_.find(key);
        if (it != items_.end())
            return it->second.get();
    }
    // Made outside the lock: the item reads its document.
    auto item = std::make_unique<LNItem>(this, document, key);
    QMutexLocker lock(&listMutex_);
    auto &slot = items_[key];
    // Another thread may have added the same key during construction; its item then wins. The
    // spare one is destroyed after the lock is released, because it was declared before the lock.
    if (!slot)
        slot = std::move(item);
    return slot.get();
}

LNItem *LotusNotesBase::findItem(const QString &primaryId)
{
    QMutexLocker lock(&listMutex_);
    const auto it = items_.find(primaryId);
    return it == items_.end() ? nullptr : it->second.get();
}

void LotusNotesBase::moveItemToFolder(LNItem *item, LNFolder *folder)
{
    if (!item || !folder)
        return;
    // The item lists change only under the list lock, which readers of a list take
    // too; it is never held across a Notes call, so the check (which holds the base
    // mutex) and a folder's load (which holds the folder mutex) cannot block each other.
    QMutexLocker lock(&listMutex_);
    // The old list is left before the link changes, so an item is not listed in two folders. When
    // the folder is unchanged, removal is skipped and addItem meets an item it already holds.
    if (item->folder && item->folder != folder)
        item->folder->removeItem(item);
    item->folder = folder;
    folder->addItem(item);
}

// --- Change watching ---------------------------------------------------------------

vfs::VFSLoc LotusNotesBase::itemLocation(LNItem *item)
{
    vfs::VFSLoc loc;
    if (!item)
        return loc;
    waitMutex();
    QMutexLocker lock(&listMutex_);
    if (!item->folder)
        return loc;
    // Built from the end by prepending: the identifier first, then each folder up to the root. An
    // item in the inbox gives "($UserName)", "($Mail)", "($Inbox)", identifier. An item without a
    // folder gives an empty location.
    loc.prependElement(QString(), item->identifier());
    for (const LNFolder *f = item->folder; f; f = f->parent)
        loc.prependElement(QString(), f->viewName);
    return loc;
}

bool LotusNotesBase::placeByFolderRefs(LNItem *item)
{
    QMutexLocker lock(&mutex_);
    if (failed() || !item)
        return false;
    try {
        nx::NRef<nx::Document> doc = item->document();
        if (!doc)
            return false;
        // Only the first reference is used, so a document kept in several folders is filed in one.
        // False means no folder was found or a call failed, and the caller may try the formulas
        // instead.
        const nx::NVariant refs = doc->getFolderRefs();
        if (refs.arrayLength() < 1 || refs.at(0).type() != nx::NVariant::Text)
            return false;
        const QString ref = refs.at(0).toText();
        // The folder list is copied so that no list lock is held during the Notes calls below. The
        // exact comparison comes first because it opens no view.
        const std::vector<LNFolder *> folders = allFolders();
        for (LNFolder *f : folders) {
            if (f->viewName == ref && f->category == item->category()) {
                moveItemToFolder(item, f);
                return true;
            }
        }
        // The reference may name the view by an alias ("Inbox" for "($Inbox)"), and a
        // record may hold the alias of its view: both compare by the view's own name.
        const nx::NRef<nx::Database> db = doc->getParentDatabase();
        const auto viewNameOf = [&db](const QString &name) {
            const nx::NRef<nx::View> view = db ? db->getView(name) : nullptr;
            return view ? view->getViewName() : QString();
        };
        const QString named = viewNameOf(ref);
        if (named.isEmpty())
            return false;
        for (LNFolder *f : folders) {
            if (f->category == item->category() && (f->viewName == named || viewNameOf(f->viewName) == named)) {
                moveItemToFolder(item, f);
                return true;
            }
        }
    } catch (const nx::ComError &e) {
        handleComError(this, e);
    }
    return false;
}

// Files the item in the first folder whose selection formula is true for its document and whose
// category matches. The comma-separated names are the folders to leave out when exclude is true,
// or the only ones to try when it is false.
bool LotusNotesBase::placeBySelectionFormulas(LNItem *item, const QString &names, bool exclude)
{
    QMutexLocker lock(&mutex_);
    if (failed() || !item)
        return false;
    try {
        nx::NRef<nx::Document> doc = item->document();
        if (!doc)
            return false;
        nx::NRef<nx::Session> s = doc->getParentDatabase()->getParentSession();
        const QStringList list = names.split(QLatin1Char(','));
        for (LNFolder *f : allFolders()) {
            // With "People" and exclude false, "People" gives true == false and is tried, while
            // another folder gives false == false and is skipped. With "($SoftDeletions)" and
            // exclude true, only that folder is skipped.
            if (list.contains(f->viewName) == exclude || f->formula.isEmpty())
                continue;
            const nx::NVariant r = s->evaluate(f->formula, doc);
            if (r.arrayLength() > 0 && r.at(0).toBool() == nx::kVTrue && f->category == item->category()) {
                moveItemToFolder(item, f);
                return true;
            }
        }
    } catch (const nx::ComError &e) {
        handleComError(this, e);
    }
    return false;
}

void LotusNotesBase::announce(LNItem *item)
{
    {
        // The lock is confined to this test, as reset and itemLocation take locks of their own.
        QMutexLocker lock(&listMutex_);
        if (!item->folder)
            return;
    }
    // Kept values are dropped before the signal, so a listener that reads the item gets the
    // changed document. During a check mutex_ is still held, and a directly connected slot runs
    // under it.
    item->reset();
    const vfs::VFSLoc loc = itemLocation(item);
    if (!loc.isEmpty())
        emit elementChanged(vfs::VFSLocCPtr(new vfs::VFSLoc(loc)));
}

void LotusNotesBase::walkChanged(const nx::NRef<nx::Database> &db, const nx::NVariant &old,
                                 nx::NVariant &newest, const std::function<bool(LNItem *)> &place)
{
    // The caller must hold mutex_ and have a check time set, since lastCheck_ is used here without
    // a lock or a test.
    nx::NRef<nx::DocumentCollection> found = db->searchDocuments(QStringLiteral("@True"), lastCheck_, 0);
    if (!found)
        return;
    for (nx::NRef<nx::Document> doc = found->getFirstResult(); doc; doc = found->getNextResult(doc)) {
        // Every document changed since the last check counts, also one that comes
        // after a later one; the newest time is tracked on the side.
        const bool newer = laterThan(doc->getDocumentTimeA(), old) || laterThan(doc->getDocumentTimeB(), old);
        advanceMaxTime(doc, newest);
        if (!newer)
            continue;
        LNItem *item = findOrCreateItem(doc);
        if (!item)
            continue;
        // The result is not needed: an item that finds no new place keeps its old folder and is
        // still announced, while one without any folder is passed over by announce.
        place(item);
        announce(item);
    }
}

void LotusNotesBase::checkDatabaseUpdate()
{
    if (failed())
        return;
    QMutexLocker lock(&mutex_);
    // Read under the mutex, under which walks and indexing raise it.
    if (busy_.load() != 0)
        return;
    // Runs before filing so that a folder created since the last check can already receive
    // documents. Its own busy guard has ended on return, and this method's guard is raised only
    // after the busy test, which it would otherwise trip.
    buildMailFolderHierarchy();
    BusyGuard busy(this);
    try {
        if (!lastCheck_ || !hasSession())
            return;
        // Every database is compared with the same old time, while newest rises across them all.
        // Otherwise a late change in the mail would hide an earlier one in the contacts.
        const nx::NVariant old = lastCheck_->getDateValue();
        nx::NVariant newest = old;
        nx::NRef<nx::Session> s = session_->session();
        const QString server = s->readSetting(QStringLiteral("MailServer"), nx::kVTrue);
        const QString file = s->readSetting(QStringLiteral("MailFile"), nx::kVTrue);
        if (nx::NRef<nx::Database> db = s->openDatabase(server, file, nx::kVTrue)) {
            if (db->getDatabaseFlag() != nx::kVTrue)
                db->setDatabaseFlag(nx::kVTrue);
            walkChanged(db, old, newest, [this](LNItem *item) {
                return placeByFolderRefs(item) ||
                       placeBySelectionFormulas(item, QStringLiteral("($SoftDeletions)"), true);
            });
        }
        if (nx::NRef<nx::Database> db = s->openDatabase(QString(), QStringLiteral("names.nsf"), nx::kVTrue))
            walkChanged(db, old, newest, [this](LNItem *item) {
                return placeBySelectionFormulas(item, QStringLiteral("People"), false);
            });
        for (const char *journal : {"journal.nsf", "notebook.nsf"}) {
            if (nx::NRef<nx::Database> db = s->openDatabase(QString(), QLatin1String(journal), nx::kVFalse))
                walkChanged(db, old, newest, [this](LNItem *item) {
                    return placeBySelectionFormulas(item, QStringLiteral("($SoftDeletions)"), true);
                });
        }
        // Reached only when all walks ended without an error; after an exception the old time
        // stays, so the next check meets the same changes again. The shift moves the time past the
        // newest document found.
        if (newest.toDouble() > old.toDouble()) {
            lastCheck_->setDateValue(newest);
            lastCheck_->shiftDateTime(1, nx::kVTrue);
        }
    } catch (const nx::ComError &e) {
        handleComError(this, e);
    }
}

// Unfiles and resets the items but leaves them in items_, so pointers held elsewhere stay valid.
// Clearing itemsLoaded makes the next loadItems walk the view again and file them anew.
void LotusNotesBase::clearAllItems(cmnt::IndexIdList)
{
    for (LNFolder *f : allFolders()) {
        // Taking the folder mutex first waits for a running load of that folder, and keeps the
        // same lock order as loadItems.
        QMutexLocker fl(&f->mutex);
        QMutexLocker lock(&listMutex_);
        for (int i = 0; i < f->items.count(); ++i)
            if (f->items.at(i)->folder == f)
                f->items.at(i)->folder = nullptr;
        f->items.clear();
        f->itemsLoaded = false;
    }
    std::vector<LNItem *> all;
    {
        QMutexLocker lock(&listMutex_);
        for (auto &e : items_) {
            e.second->folder = nullptr;
            all.push_back(e.second.get());
        }
    }
    // Done on a copied list after listMutex_ is released, because reset works under the item's own
    // locks.
    for (LNItem *item : all)
        item->reset();
}

void LotusNotesBase::indexingStarted()
{
    // Taking the mutex lets a running check finish before indexing begins; later ticks see the
    // raised count and return. Each call needs a matching indexingFinished, or checks stay off.
    QMutexLocker lock(&mutex_);
    raiseBusy();
}

void LotusNotesBase::indexingFinished()
{
    lowerBusy();
}

// --- The client ----------------------------------------------------------------------

void LotusNotesBase::openLocation(const vfs::VFSLoc &location)
{
    // The item is the element before the first attachment hop, else the last one.
    int at = location.count() - 1;
    // For folder, item, "#mailattachment:..." the hop is at 2, so the item is at 1. An empty
    // location, or one that begins with a hop, gives -1 and nothing is opened.
    for (int i = 0; i < location.count(); ++i) {
        if (location.at(i).id.startsWith("#mailattachment:")) {
            at = i - 1;
            break;
        }
    }
    if (at < 0)
        return;
    // Looks only among items already made; a location whose document has not been read yet opens
    // nothing.
    LNItem *item = findItem(QString::fromUtf8(location.at(at).id));
    if (!item)
        return;
    nx::NRef<nx::Document> doc = item->document();
    if (!doc)
        return;
    const QString link = doc->getDocumentLink();
    const QFileInfo program(clientPath_);
    // The file is tested again because it may have gone since the path was read at construction.
    if (clientPath_.isEmpty() || !program.isFile())
        return;
    // One argument, no shell: the link text can never become a command.
    plat::startDetached(clientPath_, {link}, program.absolutePath());
}

} // namespace lotus
