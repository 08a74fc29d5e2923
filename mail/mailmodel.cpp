/*
 * Supplies the defaults of the store interfaces: no sub-folders, items or attachments, zero times
 * and sizes, no properties. A store overrides what it can offer. Properties are gathered through
 * the virtual fillProperties on the first nextProperty call and then handed out by the cursor in
 * MailPropertyList::step. release() is delete this, so the objects must come from new.
 */
#include "mail/mailmodel.h"

// A walk must start with first set; otherwise the cursor moves before it reads and pair 0 is
// skipped. At the end the cursor stays at the list size, so further calls keep returning false.
bool MailPropertyList::step(bool first, const char **name, const char **value)
{
    if (first)
        m_cursor = 0;
    else if (m_cursor < m_pairs.size())
        ++m_cursor;
    if (m_cursor >= m_pairs.size()) {
        if (name)
            *name = nullptr;
        if (value)
            *value = nullptr;
        return false;
    }
    // Both buffers are overwritten here, which ends the life of the pointers given out by the
    // previous call.
    m_name = m_pairs[m_cursor].first.toUtf8();
    m_value = m_pairs[m_cursor].second.toUtf8();
    if (name)
        *name = m_name.constData();
    if (value)
        *value = m_value.constData();
    return true;
}

MailFolderInterface::~MailFolderInterface() = default;

MailFolderInterface *MailFolderInterface::nextSubFolder(bool)
{
    return nullptr;
}

MailItemInterface *MailFolderInterface::nextItem(bool)
{
    return nullptr;
}

void MailFolderInterface::release()
{
    delete this;
}

MailItemInterface::~MailItemInterface() = default;

bool MailItemInterface::nextProperty(bool first, const char **name, const char **value)
{
    return m_properties.next(first, name, value, [this] { fillProperties(); });
}

MailAttachmentInterface *MailItemInterface::nextAttachment(bool)
{
    return nullptr;
}

qint64 MailItemInterface::time()
{
    return 0;
}

const char *MailItemInterface::identifier()
{
    return m_identifier.constData();
}

const char *MailItemInterface::kind()
{
    return m_kind.constData();
}

qint64 MailItemInterface::size()
{
    return 0;
}

void MailItemInterface::release()
{
    delete this;
}

const char *MailItemInterface::title()
{
    return m_title.isEmpty() ? nullptr : m_title.constData();
}

void MailItemInterface::fillProperties() {}

MailAttachmentInterface::~MailAttachmentInterface() = default;

qint64 MailAttachmentInterface::time()
{
    return 0;
}

qint64 MailAttachmentInterface::size()
{
    return 0;
}

void MailAttachmentInterface::release()
{
    delete this;
}

bool MailAttachmentInterface::nextProperty(bool first, const char **name, const char **value)
{
    return m_properties.next(first, name, value, [this] { fillProperties(); });
}

void MailAttachmentInterface::fillProperties() {}
