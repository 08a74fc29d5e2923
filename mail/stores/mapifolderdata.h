#pragma once
// Small pieces of the Outlook store that sit beside the Outlook Express store: the advise
// sink's reference count and the record of one Outlook folder (entry identifier and
// display name as read when the record was made).

#include <QByteArray>
#include <QString>

#include <vector>

class MAPIAdviseSink
{
public:
    quint32 AddRef() { return ++m_count; }
    // The sink lives as long as its provider: the count is only reported.
    quint32 Release() const { return m_count; }

private:
    quint32 m_count = 0;
};

class MAPIFolderData
{
public:
    MAPIFolderData(const QByteArray &entryId, const QString &name)
        : m_entryId(QString::fromLatin1(entryId.toHex())), m_name(name)
    {
    }
    // Two lower-case hexadecimal digits per byte; empty when the folder gave none.
    QString entryId() const { return m_entryId; }
    QString name() const { return m_name; }

private:
    QString m_entryId;
    QString m_name;
};

class MAPIFolderDataList
{
public:
    void append(const MAPIFolderData &data) { m_items.push_back(data); }
    // The record whose entry identifier is the whole text (case counts); null when none.
    const MAPIFolderData *find(const QString &entryId) const
    {
        for (const MAPIFolderData &d : m_items) {
            if (d.entryId() == entryId)
                return &d;
        }
        return nullptr;
    }
    bool remove(const QString &entryId)
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (it->entryId() == entryId) {
                m_items.erase(it);
                return true;
            }
        }
        return false;
    }
    size_t size() const { return m_items.size(); }

private:
    std::vector<MAPIFolderData> m_items;
};
