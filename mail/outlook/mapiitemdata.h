#pragma once
// The item layer of the Outlook data: one record per message, opened on demand, whose
// fill turns its MAPI properties into ordered (name, value) texts; the five kinds differ
// in the properties they read. Mail items also list their attachments.

#include "mail/outlook/mapitags.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

class MAPIItemDataList;

// The named-property tags of the contact, task and appointment texts, resolved once per
// store: each store numbers its named properties its own way.
struct MAPINamedTags
{
    enum Table { Contact, Task, Appointment, TableCount };
    bool resolved[TableCount] = {false, false, false};
    std::vector<mapi::ULONG> tags[TableCount];
};

class MAPIAttachmentData
{
public:
    MAPIAttachmentData(const MAPIFunctions *functions, std::weak_ptr<MAPIItemDataList> owner,
                       const QString &messageId, const QString &name, mapi::ULONG number, qint64 time);

    QString property(const QString &name) const { return m_properties.value(name); }
    mapi::ULONG number() const { return m_number; }
    qint64 time() const { return m_time; }
    // The attachment's bytes, read through a new opening of its message.
    bool readContent(QByteArray &content) const;

private:
    const MAPIFunctions *m_functions;
    QMap<QString, QString> m_properties;
    mapi::ULONG m_number;
    qint64 m_time;
    QString m_messageId;
    std::weak_ptr<MAPIItemDataList> m_owner;
};

class MAPIItemData
{
public:
    MAPIItemData(const MAPIFunctions *functions, std::weak_ptr<MAPIItemDataList> owner, const QString &identifier,
                 std::shared_ptr<MAPINamedTags> named);
    virtual void fill() = 0;
    virtual ~MAPIItemData();
    virtual std::shared_ptr<MAPIAttachmentData> firstAttachment() = 0;
    virtual std::shared_ptr<MAPIAttachmentData> nextAttachment() = 0;
    virtual void setSize(qint64 size) { m_size = size; }
    virtual qint64 size() const { return m_size; }
    virtual QString title() const { return m_title; }

    bool firstPair(QString &name, QString &value);
    bool nextPair(QString &name, QString &value);
    qint64 time() const { return m_time; }
    void setTime(qint64 time) { m_time = time; }
    QString identifier() const { return m_identifier; }
    bool isFilled() const { return m_filled; }

    // A string value as text; values too large for the property array are read through
    // a stream. Empty without an open message.
    QString propertyText(mapi::ULONG tag, const mapi::PropValue &value);
    QString propertyTimeText(mapi::ULONG tag, const mapi::PropValue &value, bool withTime);

protected:
    bool openMessage();
    void releaseMessage();
    void addPair(const QString &name, const QString &value) { m_pairs.append({name, value}); }
    // The fixed-label fill of contacts, notes, tasks and appointments.
    const mapi::PropValues *getProps(const std::vector<mapi::ULONG> &tags);
    const std::vector<mapi::ULONG> &resolveNamed(MAPINamedTags::Table table);

    qint64 m_size = 0;
    const MAPIFunctions *m_functions;
    mapi::Message *m_message = nullptr;
    std::weak_ptr<MAPIItemDataList> m_owner;
    bool m_filled = false;
    QString m_identifier;
    qint64 m_time = 0;
    QString m_title;
    QList<QPair<QString, QString>> m_pairs;
    int m_cursor = 0;
    std::shared_ptr<MAPINamedTags> m_named;
};

class ContactItemData : public MAPIItemData
{
public:
    using MAPIItemData::MAPIItemData;
    void fill() override;
    std::shared_ptr<MAPIAttachmentData> firstAttachment() override { return nullptr; }
    std::shared_ptr<MAPIAttachmentData> nextAttachment() override { return nullptr; }
};

class NoteItemData : public MAPIItemData
{
public:
    using MAPIItemData::MAPIItemData;
    void fill() override;
    std::shared_ptr<MAPIAttachmentData> firstAttachment() override { return nullptr; }
    std::shared_ptr<MAPIAttachmentData> nextAttachment() override { return nullptr; }
};

class TaskItemData : public MAPIItemData
{
public:
    using MAPIItemData::MAPIItemData;
    void fill() override;
    std::shared_ptr<MAPIAttachmentData> firstAttachment() override { return nullptr; }
    std::shared_ptr<MAPIAttachmentData> nextAttachment() override { return nullptr; }
};

class AppointmentItemData : public MAPIItemData
{
public:
    using MAPIItemData::MAPIItemData;
    void fill() override;
    std::shared_ptr<MAPIAttachmentData> firstAttachment() override { return nullptr; }
    std::shared_ptr<MAPIAttachmentData> nextAttachment() override { return nullptr; }
};

class MailItemData : public MAPIItemData
{
public:
    using MAPIItemData::MAPIItemData;
    void fill() override;
    std::shared_ptr<MAPIAttachmentData> firstAttachment() override;
    std::shared_ptr<MAPIAttachmentData> nextAttachment() override;

private:
    void loadAttachments();

    std::vector<std::shared_ptr<MAPIAttachmentData>> m_attachments;
    size_t m_attachmentCursor = 0;
    bool m_attachmentsLoaded = false;
};
