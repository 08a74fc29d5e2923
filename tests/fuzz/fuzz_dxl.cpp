// libFuzzer entry for the DXL back end of the Notes reader; built and run by hand with
// scripts/fuzz (target dxl), never in the test run. The first byte picks the input:
// 0 a DXL export read as the mail database and walked (views, folders, outlines,
// documents with their items, dates, address lists, RFC 822 and MIME items,
// attachments, searches); 1 a "notes.ini"; 2 a date-time text.
#include "mail/lotus/nxdxl.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace lotus::nx;

namespace {

// One temporary folder serves the whole process: it is made on the first call and removed at
// normal exit, so its files carry over from one input to the next until they are overwritten.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Traps when the file cannot be opened, as the reader would otherwise be given whatever an earlier
// input left there. The bytes are flushed when the QFile closes on return, before the caller opens
// a session.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(bytes);
}

const QByteArray kIni = "[Notes]\nMailServer=CN=Mail01/O=Acme\nMailFile=mail\\f.nsf\nUserName=CN=Ann Lee/O=Acme\n";

// Calls itself on up to 64 elements per level, then asks for the text of the value itself.
// ComError is caught here so that one value without a text does not end the walk.
void touchVariant(const NVariant &v)
{
    for (int i = 0; i < v.arrayLength() && i < 64; ++i)
        touchVariant(v.at(i));
    try {
        v.toText();
    } catch (const ComError &) {
    }
}

// Results are dropped; the calls alone matter. A ComError raised outside touchVariant leaves the
// whole walk and is caught in the entry function.
void readDocument(const NRef<Session> &session, const NRef<Document> &doc, const QStringList &names)
{
    doc->getPrimaryId();
    doc->getSecondaryId();
    doc->getDocumentLink();
    doc->getDocumentSize();
    touchVariant(doc->getFolderRefs());
    touchVariant(doc->getDocumentTimeA());
    touchVariant(doc->getDocumentTimeB());
    for (const QString &name : names) {
        // The names are gathered from the whole export, so a given document may lack many of them.
        if (!doc->hasItem(name))
            continue;
        if (NRef<Item> item = doc->getItem(name)) {
            item->getItemText();
            item->getItemType();
        }
        if (NRef<ContentPart> part = doc->getContentPart(name))
            part->getPartCharset();
    }
    const NVariant attachments = session->evaluate(QStringLiteral("@AttachmentNames"), doc);
    for (int i = 0; i < attachments.arrayLength() && i < 16; ++i) {
        const QString name = attachments.at(i).toText();
        if (NRef<Attachment> a = doc->getAttachment(name))
            a->getAttachmentSize();
    }
    session->evaluate(QStringLiteral("@Attachments"), doc);
}

// Rewrites "notes.ini" each time because input kind 1 puts its own bytes in the same file.
void walkDatabase(const QByteArray &dxl)
{
    const QString dir = folder().path();
    writeFile(dir + QStringLiteral("/notes.ini"), kIni);
    writeFile(dir + QStringLiteral("/mail/f.dxl"), dxl);
    NRef<Session> session = dxl::openSession(dir);
    NRef<Database> db = session->openDatabase(QString(), QStringLiteral("mail\\f.nsf"), kVFalse);
    if (!db)
        return;
    // The item names the export itself uses, and those the reader asks for.
    QSet<QString> names{QStringLiteral("Subject"), QStringLiteral("From"),     QStringLiteral("SendTo"),
                        QStringLiteral("CopyTo"),  QStringLiteral("Body"),     QStringLiteral("Form"),
                        QStringLiteral("$FILE"),   QStringLiteral("PostedDate")};
    // Works on the raw text, so names are found even where the XML is broken: <item summary='true'
    // name='Subject'> gives Subject. A name over 64 characters is not taken.
    static const QRegularExpression itemName(QStringLiteral("<item[^>]*name=['\"]([^'\"]{1,64})['\"]"));
    auto it = itemName.globalMatch(QString::fromUtf8(dxl));
    // The limit counts matches, before the set drops duplicates.
    for (int n = 0; it.hasNext() && n < 64; ++n)
        names.insert(it.next().captured(1));
    const QStringList nameList = names.values();

    // Shared by all views, so 200 bounds the whole export; a document listed in two views counts
    // twice.
    int documents = 0;
    const NVariant views = db->getViews();
    for (int i = 0; i < views.arrayLength() && i < 32; ++i) {
        NRef<View> view = db->getView(views.at(i).toText());
        if (!view)
            continue;
        view->getViewName();
        view->isFolder();
        const QString formula = view->getSelectionFormula();
        for (NRef<Document> d = view->getFirstDocument(); d && documents < 200; d = view->getNextDocument(d)) {
            ++documents;
            readDocument(session, d, nameList);
            session->evaluate(formula, d);
        }
    }
    for (const QString &outlineName : {QStringLiteral("MailOutline"), QStringLiteral("($Outline)")}) {
        if (NRef<Outline> outline = db->getOutline(outlineName)) {
            int n = 0;
            // Here the limit starts afresh for each outline, and ends the walk even if the entries
            // never do.
            for (NRef<OutlineEntry> e = outline->getFirstEntry(); e && n < 200; e = outline->getNextEntry(e), ++n) {
                e->getEntryKind();
                e->getEntryTarget();
                e->getEntryLabel();
            }
        }
    }
    if (NRef<DocumentCollection> all = db->searchDocuments(QStringLiteral("SELECT @All"), nullptr, 0)) {
        int n = 0;
        for (NRef<Document> d = all->getFirstResult(); d && n < 200; d = all->getNextResult(d), ++n)
            d->getPrimaryId();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Runs once per process. The "mail" subfolder must exist before walkDatabase writes into it,
    // since QFile creates no folders and writeFile would trap.
    static const bool ready = [] {
        QDir().mkpath(folder().path() + QStringLiteral("/mail"));
        return true;
    }();
    (void)ready;
    // Without a first byte there is no kind to pick, and the length of the rest would be -1.
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    try {
        // The remainder gives every byte value a kind: 3 acts as 0, 4 as 1 and 5 as 2.
        switch (data[0] % 3) {
        case 0:
            walkDatabase(rest);
            break;
        case 1: {
            const QString dir = folder().path();
            writeFile(dir + QStringLiteral("/notes.ini"), rest);
            NRef<Session> session = dxl::openSession(dir);
            session->getUserName();
            session->readSetting(QStringLiteral("MailFile"), kVTrue);
            session->readSetting(QStringLiteral("MailServer"), kVTrue);
            // Both names come from the input's own settings, unlike the fixed ones in
            // walkDatabase.
            session->openDatabase(session->readSetting(QStringLiteral("MailServer"), kVTrue),
                                  session->readSetting(QStringLiteral("MailFile"), kVTrue), kVFalse);
            break;
        }
        default: {
            double days = 0;
            // The day count is converted back only when the text was accepted as a date.
            if (dxl::parseDxlDateTime(QString::fromUtf8(rest), days))
                dxl::msFromOleDate(days);
            break;
        }
        }
    } catch (const ComError &) {
        // A refused call is an answer, not a fault.
    }
    return 0;
}
