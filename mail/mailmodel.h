#pragma once
// The store-neutral mail model. Every mail store hands out its folders, items (mail,
// contacts, tasks, appointments, notes) and attachments through these interfaces; the
// mail nodes turn them into nodes of the virtual file system.
//
// Text is UTF-8 in C strings owned by the object that returns them, valid until the same
// operation is called again or the object is released. Times are milliseconds since 1970
// UTC, sizes byte counts. Every object is given back with release(), never deleted by its
// user; release() destroys it with everything it holds.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <utility>

class MailItemInterface;
class MailAttachmentInterface;

// The ordered (name, value) properties of an item or attachment, handed out one by one.
class MailPropertyList
{
public:
    // See MailItemInterface::nextProperty; fill is called once, before the first pair.
    template <typename Fill> bool next(bool first, const char **name, const char **value, Fill fill)
    {
        if (!m_filled) {
            m_filled = true;
            fill();
        }
        return step(first, name, value);
    }
    void add(const QString &name, const QString &value) { m_pairs.append({name, value}); }

private:
    bool step(bool first, const char **name, const char **value);

    qint32 m_cursor = 0;
    QVector<std::pair<QString, QString>> m_pairs;
    QByteArray m_name;
    QByteArray m_value;
    bool m_filled = false;
};

class MailFolderInterface
{
public:
    // The folder's identifier within its parent; a store's top folder may give null.
    virtual const char *identifier() = 0;
    virtual const char *displayName() = 0;
    // first restarts at the first sub-folder; a new folder object, or null after the last.
    virtual MailFolderInterface *nextSubFolder(bool first);
    virtual MailItemInterface *nextItem(bool first);
    // True when the folder has a source of sub-folders or items.
    virtual bool isValid() = 0;
    virtual void release();

protected:
    MailFolderInterface() = default;
    virtual ~MailFolderInterface();
};

class MailItemInterface
{
public:
    // Hands out the next property (the first with first set); false with both pointers
    // null after the last.
    virtual bool nextProperty(bool first, const char **name, const char **value);
    virtual MailAttachmentInterface *nextAttachment(bool first);
    virtual qint64 time();
    virtual const char *identifier();
    // "MailItem", "ContactItem", "TaskItem", "AppointmentItem" or "NoteItem".
    virtual const char *kind();
    virtual qint64 size();
    virtual void release();
    // Null, not empty, when the item has no title.
    virtual const char *title();

protected:
    MailItemInterface() = default;
    virtual ~MailItemInterface();
    // Adds the item's properties; called at most once, by the first nextProperty.
    virtual void fillProperties();
    void addProperty(const QString &name, const QString &value) { m_properties.add(name, value); }

    QByteArray m_identifier;
    QByteArray m_kind;
    QByteArray m_title;

private:
    MailPropertyList m_properties;
};

class MailAttachmentInterface
{
public:
    virtual const char *name() = 0;
    // Writes the content to a file of our own and gives its path, or null when it cannot
    // be written. The file goes when the attachment is released.
    virtual const char *saveToTempFile() = 0;
    virtual qint64 time();
    virtual qint64 size();
    virtual void release();
    virtual bool nextProperty(bool first, const char **name, const char **value);

protected:
    MailAttachmentInterface() = default;
    virtual ~MailAttachmentInterface();
    virtual void fillProperties();
    void addProperty(const QString &name, const QString &value) { m_properties.add(name, value); }

private:
    MailPropertyList m_properties;
};

// release() that accepts null, for any of the three.
template <typename T> void mailRelease(T *object)
{
    if (object)
        object->release();
}
