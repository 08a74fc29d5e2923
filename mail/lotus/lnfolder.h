#pragma once
// One folder, view or container of the Lotus Notes tree: the root (the user), a
// database, an outline entry, or a user folder of the mail file.

#include "core/lists.h"
#include "mail/lotus/mailattribute.h"
#include "mail/lotus/nxobjects.h"

#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace lotus {

class LotusNotesBase;
class LNItem;

// The folders' item lists point at records the base's item cache owns.
struct NotOwnedItem
{
    static LNItem *create() { return nullptr; }
    static LNItem *copy(const LNItem *) { return nullptr; }
    static void destroy(LNItem *) {}
};

class LNFolder
{
public:
    LNFolder(const QString &label, const QString &viewName, const nx::NRef<nx::Database> &database,
             const QString &category, const QString &formula, LNFolder *parent,
             LotusNotesBase *base = nullptr)
        : label(label), viewName(viewName), database(database), category(category), formula(formula),
          parent(parent), base_(base)
    {
    }
    LNFolder(const LNFolder &) = delete;
    LNFolder &operator=(const LNFolder &) = delete;

    // The base, reached through the root record.
    LotusNotesBase *base() const
    {
        const LNFolder *f = this;
        while (f->parent)
            f = f->parent;
        return f->base_;
    }
    const LNFolder *root() const
    {
        const LNFolder *f = this;
        while (f->parent)
            f = f->parent;
        return f;
    }

    // Adds item to the item list (kept sorted by primary identifier) unless it is
    // there; removes it. The caller holds the base's list lock.
    void addItem(LNItem *item);
    void removeItem(LNItem *item);

    const QString label;
    const QString viewName;
    nx::NRef<nx::Database> database;
    const QString category;
    const QString formula;
    std::vector<std::unique_ptr<LNFolder>> subFolders;
    // Sorted by primary identifier.
    lst::List<LNItem, FindLNObject<LNItem>, NotOwnedItem> items{false};
    LNFolder *const parent;
    // Serialises the loading of this folder's items.
    QRecursiveMutex mutex;
    std::atomic<bool> itemsLoaded{false};

private:
    LotusNotesBase *base_;
};

} // namespace lotus
