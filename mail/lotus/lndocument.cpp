/*
 * Reads texts, dates and attachment lists from an open Notes document. The functions keep no state
 * of their own; each lets nx::ComError pass to its caller, save for initLastCheckTime, which hands
 * it to handleComError. A missing item or a stamp without a date comes back as an empty text, not
 * as an error.
 */
#include "mail/lotus/lndocument.h"

#include "mail/lotus/lotusbase.h"
#include "mail/lotus/lotuserror.h"
#include "mail/mailcharset.h"

#include <QRegularExpression>

namespace lotus {

QString itemText(const nx::NRef<nx::Document> &doc, const QString &name)
{
    if (!doc->hasItem(name))
        return QString();
    const nx::NRef<nx::Item> item = doc->getItem(name);
    return item ? item->getItemText() : QString();
}

// Plain replacement over the whole list: "CN=Ann/O=Org/C=US;CN=Bob" becomes "Ann/Org/US; Bob".
QString recipientsText(const nx::NRef<nx::Document> &doc, const QString &name)
{
    QString text = itemText(doc, name);
    text.replace(QRegularExpression(QStringLiteral(";")), QStringLiteral("; "));
    text.remove(QRegularExpression(QStringLiteral("CN=")));
    text.remove(QRegularExpression(QStringLiteral("C=")));
    text.remove(QRegularExpression(QStringLiteral("O=")));
    return text;
}

QString documentBodyText(const nx::NRef<nx::Document> &doc)
{
    const QString body = QStringLiteral("Body");
    QString result;
    if (!doc->hasItem(body))
        return result;
    const nx::NRef<nx::Session> session = doc->getParentDatabase()->getParentSession();
    QString charset;
    {
        // With the flag off the part's own character set is visible.
        SessionFlagGuard guard(session, nx::kVFalse);
        if (nx::NRef<nx::ContentPart> part = doc->getContentPart(body))
            charset = part->getPartCharset();
        // Restored before the item is read, so that the text below is fetched under the session's
        // former setting.
        guard.restore();
    }
    const nx::NRef<nx::Item> item = doc->getItem(body);
    if (item && item->getItemType() == nx::kRichText) {
        result = item->getItemText();
        if (!charset.isEmpty()) {
            // The text carries the part's bytes one per character: decode them again
            // from those bytes, not through a narrowing codec.
            result = charsetToQString(charset.toLatin1(), result.toLatin1());
        }
        result.replace(QRegularExpression(QStringLiteral("\n")), QStringLiteral("<br>"));
    }
    return result;
}

namespace {

QString timeText(const nx::NVariant &v)
{
    return v.isDate() ? v.toText() : QString();
}

} // namespace

QString documentTimeTextA(const nx::NRef<nx::Document> &doc)
{
    return timeText(doc->getDocumentTimeA());
}

QString documentTimeTextB(const nx::NRef<nx::Document> &doc)
{
    return timeText(doc->getDocumentTimeB());
}

// The comparison is strict, so an equal stamp does not count as a change. With maximum 10, A 9 and
// B 11 the maximum becomes 11; B is looked at only when A did not raise it.
bool advanceMaxTime(const nx::NRef<nx::Document> &doc, nx::NVariant &maximum)
{
    const nx::NVariant a = doc->getDocumentTimeA();
    if (maximum.toDouble() < a.toDouble()) {
        maximum = a;
        return true;
    }
    const nx::NVariant b = doc->getDocumentTimeB();
    if (maximum.toDouble() < b.toDouble()) {
        maximum = b;
        return true;
    }
    return false;
}

void initLastCheckTime(LotusNotesBase *base)
{
    if (!base || base->failed())
        return;
    try {
        if (base->hasSession()) {
            const nx::NRef<nx::DateTime> time =
                base->session().session()->createDateTime(QStringLiteral("Today"));
            // Handed to the base before initDateTime runs: if that call throws, the base has still
            // been given the object made from "Today".
            base->setLastCheckTime(time);
            time->initDateTime();
        }
    } catch (const nx::ComError &e) {
        handleComError(base, e);
    }
}

int attachmentCount(const nx::NRef<nx::Document> &doc)
{
    const nx::NRef<nx::Database> db = doc->getParentDatabase();
    if (!db)
        return 0;
    const nx::NVariant v = db->getParentSession()->evaluate(QStringLiteral("@Attachments"), doc);
    // The formula gives an array; an empty one, or a first element of type Empty, counts as no
    // attachments.
    return v.arrayLength() > 0 && v.at(0).type() != nx::NVariant::Empty ? v.at(0).toInt() : 0;
}

QStringList attachmentNames(const nx::NRef<nx::Document> &doc)
{
    QStringList names;
    const nx::NRef<nx::Database> db = doc->getParentDatabase();
    if (!db)
        return names;
    const nx::NVariant v = db->getParentSession()->evaluate(QStringLiteral("@AttachmentNames"), doc);
    // Elements that are not text are skipped, so the list can be shorter than the array.
    for (int i = 0; i < v.arrayLength(); ++i)
        if (v.at(i).type() == nx::NVariant::Text)
            names << v.at(i).toText();
    return names;
}

} // namespace lotus
