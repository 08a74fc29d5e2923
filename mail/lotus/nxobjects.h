#pragma once
// The Notes objects as the Lotus Notes reader calls them: counted references that may
// be null, variants, COM-style errors, and one abstract interface per kind of object
// (session, database, view, document, item, content part, attachment, collection,
// outline, outline entry, date-time) with exactly the calls the reader makes. The
// back end behind them reads DXL exports (mail/lotus/nxdxl.h).

#include <QString>
#include <QVector>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace lotus {
namespace nx {

// HRESULT values the reader and the back end use.
enum : qint32 {
    kOk = 0,
    kFalse = 1,
    kNoInterface = qint32(0x80004002),
    kPointer = qint32(0x80004003),
    kFail = qint32(0x80004005),
    kOutOfMemory = qint32(0x8007000E),
    kTypeMismatch = qint32(0x80020005),
    kClassNotRegistered = qint32(0x80040154),
};

// A boolean as automation passes it: true is -1, false is 0.
using VBool = qint16;
constexpr VBool kVTrue = -1;
constexpr VBool kVFalse = 0;

// A failed call into the Notes objects, in place of _com_error.
class ComError : public std::exception
{
public:
    explicit ComError(qint32 code, const QString &source = QString(), const QString &description = QString());
    qint32 code() const { return code_; }
    // Empty when the object supplied no error information.
    const QString &source() const { return source_; }
    const QString &description() const { return description_; }
    const char *what() const noexcept override { return what_.constData(); }

private:
    qint32 code_;
    QString source_;
    QString description_;
    QByteArray what_;
};

// Every Notes object is counted; the last release deletes it.
class Object
{
public:
    Object() = default;
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
    virtual ~Object() = default;
    void addRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    std::atomic<int> refs_{0};
};

// A counted reference; a call through a null one throws ComError(kPointer) before
// anything reaches the object.
template <class T> class NRef
{
public:
    NRef() = default;
    NRef(std::nullptr_t) {}
    explicit NRef(T *p) : p_(p)
    {
        if (p_)
            p_->addRef();
    }
    NRef(const NRef &o) : NRef(o.p_) {}
    NRef(NRef &&o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U> NRef(const NRef<U> &o) : NRef(static_cast<T *>(o.get())) {}
    ~NRef() { reset(); }
    NRef &operator=(NRef o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset()
    {
        if (p_) {
            T *p = p_;
            p_ = nullptr;
            p->release();
        }
    }
    T *get() const { return p_; }
    bool isNull() const { return !p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T *operator->() const
    {
        if (!p_)
            throw ComError(kPointer);
        return p_;
    }

private:
    T *p_ = nullptr;
};

template <class T, class... A> NRef<T> makeRef(A &&...args)
{
    return NRef<T>(new T(std::forward<A>(args)...));
}

// A variant: empty, boolean, 32-bit integer, double, date (days since 1899-12-30, local
// time), text, a one-dimensional array of variants, or an object.
class NVariant
{
public:
    enum Type { Empty, Bool, Int, Double, Date, Text, Array, Dispatch };

    NVariant() = default;
    static NVariant fromBool(bool v);
    static NVariant fromInt(qint32 v);
    static NVariant fromDouble(double v);
    static NVariant fromDate(double days);
    static NVariant fromText(const QString &v);
    static NVariant fromArray(const QVector<NVariant> &v);
    static NVariant fromObject(const NRef<Object> &v);

    Type type() const { return type_; }
    bool isDate() const { return type_ == Date; }
    // An array of variants; anything else reads as an array of length 0.
    bool isArray() const { return type_ == Array; }
    int arrayLength() const { return type_ == Array ? array_.size() : 0; }
    NVariant at(int i) const;

    // The conversions of the system's variant type change; a failure throws
    // ComError(kTypeMismatch). A date converts to "dd/mm/yyyy hh:mm:ss" (no time of day
    // when it is midnight), the form parseRfc822Date reads.
    qint32 toInt() const;
    double toDouble() const;
    VBool toBool() const;
    QString toText() const;
    const NRef<Object> &object() const { return object_; }

private:
    Type type_ = Empty;
    double number_ = 0; // bool (-1/0), int, double and date
    QString text_;
    QVector<NVariant> array_;
    NRef<Object> object_;
};

class Session;
class Database;
class View;
class Document;
class DocumentCollection;
class Item;
class ContentPart;
class Attachment;
class Outline;
class OutlineEntry;
class DateTime;

class DateTime : public Object
{
public:
    virtual NVariant getDateValue() = 0;
    virtual void setDateValue(const NVariant &date) = 0;
    // Moves the time by amount seconds; the flag keeps the local time.
    virtual void shiftDateTime(qint32 amount, VBool flag) = 0;
    // Sets the value to the present moment.
    virtual void initDateTime() = 0;
};

class Session : public Object
{
public:
    virtual void initialise(const QString &password) = 0;
    // Null when there is no such database.
    virtual NRef<Database> openDatabase(const QString &server, const QString &file, VBool flag) = 0;
    virtual QString readSetting(const QString &name, VBool flag) = 0;
    virtual NRef<DateTime> createDateTime(const QString &text) = 0;
    // An array of variants; a formula the evaluator refuses gives an empty array.
    virtual NVariant evaluate(const QString &formula, const NRef<Document> &document) = 0;
    virtual QString getUserName() = 0;
    virtual VBool getSessionFlag() = 0;
    virtual void setSessionFlag(VBool value) = 0;
};

class Database : public Object
{
public:
    virtual NRef<Session> getParentSession() = 0;
    virtual NVariant getViews() = 0;
    virtual NRef<View> getView(const QString &name) = 0;
    virtual NRef<Outline> getOutline(const QString &name) = 0;
    virtual NRef<DocumentCollection> searchDocuments(const QString &formula, const NRef<DateTime> &since,
                                                     qint32 maximum) = 0;
    virtual VBool getDatabaseFlag() = 0;
    virtual void setDatabaseFlag(VBool value) = 0;
    virtual NRef<Document> getDocumentByPrimaryId(const QString &id) = 0;
    virtual NRef<Document> getDocumentBySecondaryId(const QString &id) = 0;
};

class Document : public Object
{
public:
    virtual NRef<Database> getParentDatabase() = 0;
    virtual QString getPrimaryId() = 0;
    virtual QString getSecondaryId() = 0;
    virtual QString getDocumentLink() = 0;
    virtual qint32 getDocumentSize() = 0;
    virtual NVariant getFolderRefs() = 0;
    // Time A is the last modification, time B the creation.
    virtual NVariant getDocumentTimeA() = 0;
    virtual NVariant getDocumentTimeB() = 0;
    virtual VBool hasItem(const QString &name) = 0;
    virtual NRef<Item> getItem(const QString &name) = 0;
    virtual NRef<ContentPart> getContentPart(const QString &name) = 0;
    virtual NRef<Attachment> getAttachment(const QString &name) = 0;
};

// Item types the reader meets.
enum ItemType : qint32 {
    kRichText = 1,
    kMimePart = 25,
    kNumbers = 768,
    kDateTimes = 1024,
    kAttachment = 1084,
    kText = 1280,
    kUnknownType = 0,
};

class Item : public Object
{
public:
    virtual QString getItemText() = 0;
    virtual qint32 getItemType() = 0;
};

class ContentPart : public Object
{
public:
    virtual QString getPartCharset() = 0;
};

class Attachment : public Object
{
public:
    virtual qint32 getAttachmentSize() = 0;
    virtual void extractTo(const QString &path) = 0;
};

class View : public Object
{
public:
    virtual QString getViewName() = 0;
    virtual VBool isFolder() = 0;
    virtual QString getSelectionFormula() = 0;
    virtual NRef<Document> getFirstDocument() = 0;
    virtual NRef<Document> getNextDocument(const NRef<Document> &previous) = 0;
};

class DocumentCollection : public Object
{
public:
    virtual NRef<Document> getFirstResult() = 0;
    virtual NRef<Document> getNextResult(const NRef<Document> &previous) = 0;
};

class Outline : public Object
{
public:
    virtual NRef<OutlineEntry> getFirstEntry() = 0;
    virtual NRef<OutlineEntry> getNextEntry(const NRef<OutlineEntry> &previous) = 0;
};

class OutlineEntry : public Object
{
public:
    virtual qint32 getEntryKind() = 0;
    virtual QString getEntryTarget() = 0;
    virtual QString getEntryLabel() = 0;
};

// A view taken from an element of a variant array: null when the element's object is
// no view; an element that holds no object throws ComError(kTypeMismatch).
NRef<View> viewFromVariant(const NVariant &element);

// Joining and leaving the calling thread's apartment: kOk for the first join of a
// thread, kFalse for a repeated one; the test hook can make the join fail.
qint32 coInitialize();
void coUninitialize();

// Creates the session object; kOk and a session, or an error code and null. The
// factory (by default the DXL back end over the setting "LOTUS/data_dir") can be
// replaced, for tests and for other back ends.
qint32 createSessionObject(NRef<Session> &out);
using SessionFactory = std::function<NRef<Session>()>;
void setSessionFactory(SessionFactory factory);

// The test hook: every call of the back end passes here first. It counts the calls and
// throws a ComError that a test asked for.
class Faults
{
public:
    static Faults &instance();
    // The next count calls named call (or any call when call is "*") fail.
    void failNext(const char *call, qint32 code, const QString &description, int count = 1);
    void clear();
    // Calls of the back end made since the last clear().
    int calls() const;
    // Called by the back end at the start of each operation.
    void enter(const char *call);

private:
    Faults();
    struct Data;
    std::shared_ptr<Data> data_;
};

} // namespace nx
} // namespace lotus
