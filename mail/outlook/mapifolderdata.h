#pragma once
// The folder layer of the Outlook data: one record per reached folder with the list of its
// sub-folders (from the hierarchy table) and of its messages (from the contents table,
// sorted by message class into the five item kinds).
//
// Records are held by shared pointers: a walk that still uses a record keeps it alive
// when a change or a removed store drops it from its list. The lists are read and changed
// only under the lock of their store list (mail/outlook/mapistorelist.h).

#include "mail/outlook/mapitags.h"

#include <QString>

#include <memory>
#include <vector>

class MAPIFolderData;
class MAPIItemData;
struct MAPINamedTags;

class ErrorJournal;

// The journal that takes the folder layer's one error line (none by default).
void setOutlookErrorJournal(ErrorJournal *journal);

// 100-ns units since 1601 UTC -> milliseconds since 1970 UTC.
qint64 filetimeToMs(const mapi::FILETIME &time);

class MAPIFolderDataList
{
public:
    MAPIFolderDataList(const MAPIFunctions *functions, mapi::MsgStore *store, mapi::Folder *folder,
                       std::shared_ptr<MAPINamedTags> named = nullptr);
    ~MAPIFolderDataList();
    MAPIFolderDataList(const MAPIFolderDataList &) = delete;
    MAPIFolderDataList &operator=(const MAPIFolderDataList &) = delete;

    // first: a list marked changed is emptied, and an unloaded list is loaded; then the
    // cursor goes to the start. Gives the entry at the cursor and advances; null at the end.
    std::shared_ptr<MAPIFolderData> next(bool first);
    void Load();
    // Depth first below the entries, the entries included; null when absent.
    std::shared_ptr<MAPIFolderData> find(const QString &identifier);
    // The entry taken out (for its owner to let go of), or null.
    std::shared_ptr<MAPIFolderData> remove(const QString &identifier);
    void clear();
    void append(const std::shared_ptr<MAPIFolderData> &folder);
    void markChanged() { m_changed = true; }
    void ensureLoaded();
    // Loads once, leaving a change mark for the next first enumeration.
    void loadIfNeeded()
    {
        if (!m_loaded) {
            m_loaded = true;
            Load();
        }
    }
    const std::vector<std::shared_ptr<MAPIFolderData>> &entries() const { return m_entries; }
    size_t size() const { return m_entries.size(); }

private:
    const MAPIFunctions *m_functions;
    std::vector<std::shared_ptr<MAPIFolderData>> m_entries;
    size_t m_cursor = 0;
    mapi::Ref<mapi::MsgStore> m_store;
    mapi::Ref<mapi::Folder> m_folder;
    bool m_changed = false;
    bool m_loaded = false;
    std::shared_ptr<MAPINamedTags> m_named;
};

class MAPIItemDataList : public std::enable_shared_from_this<MAPIItemDataList>
{
public:
    MAPIItemDataList(const MAPIFunctions *functions, mapi::MsgStore *store, mapi::Folder *folder,
                     std::shared_ptr<MAPINamedTags> named);
    ~MAPIItemDataList();
    MAPIItemDataList(const MAPIItemDataList &) = delete;
    MAPIItemDataList &operator=(const MAPIItemDataList &) = delete;

    std::shared_ptr<MAPIItemData> next(bool first);
    void load();
    void clear();
    void markChanged() { m_changed = true; }
    // The message of that hex entry identifier, opened on the list's folder; null when it
    // does not open as a message. The caller releases it.
    mapi::Message *openMessage(const QString &identifier);
    size_t size() const { return m_entries.size(); }

private:
    const MAPIFunctions *m_functions;
    std::vector<std::shared_ptr<MAPIItemData>> m_entries;
    size_t m_cursor = 0;
    mapi::Ref<mapi::MsgStore> m_store;
    mapi::Ref<mapi::Folder> m_folder;
    bool m_changed = false;
    bool m_loaded = false;
    std::shared_ptr<MAPINamedTags> m_named;
};

class MAPIFolderData
{
public:
    // A store's root folder.
    MAPIFolderData(const MAPIFunctions *functions, mapi::MsgStore *store, mapi::Folder *folder, const QString &name,
                   const QString &identifier, std::shared_ptr<MAPINamedTags> named = nullptr);
    // A sub-folder: reads its own name and identifier.
    MAPIFolderData(const MAPIFunctions *functions, mapi::MsgStore *store, mapi::Folder *folder,
                   std::shared_ptr<MAPINamedTags> named = nullptr);
    ~MAPIFolderData();
    MAPIFolderData(const MAPIFolderData &) = delete;
    MAPIFolderData &operator=(const MAPIFolderData &) = delete;

    // Searches the sub-folders depth first, not this folder.
    std::shared_ptr<MAPIFolderData> find(const QString &identifier);
    bool markChanged();

    MAPIFolderDataList &subFolders() { return m_subFolders; }
    const std::shared_ptr<MAPIItemDataList> &items() const { return m_items; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString identifier() const { return m_identifier; }

private:
    MAPIFolderDataList m_subFolders;
    std::shared_ptr<MAPIItemDataList> m_items;
    QString m_name;
    QString m_identifier;
    mapi::Ref<mapi::Folder> m_folder;
};
