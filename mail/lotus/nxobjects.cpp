/*
 * Holds the code of the Notes objects that does not depend on a back end: the error text, the
 * variant conversions, the thread's apartment count, session creation and the test hook.
 * coInitialize() and createSessionObject() first pass through Faults::enter() and turn a ComError
 * into a returned code, whereas the conversions let it reach the caller. The session factory and
 * the hook's state are shared by the process, each under its own mutex; the apartment count
 * belongs to one thread.
 */
#include "mail/lotus/nxobjects.h"

#include "mail/maildate.h"

#include <QMutex>
#include <QThreadStorage>

#include <cmath>
#include <cstring>
#include <limits>

namespace lotus {
namespace nx {

// The message is built here so that what() can be noexcept and return a pointer valid as long as
// the error. The code is shown unsigned: kFail gives "COM error 0x80004005".
ComError::ComError(qint32 code, const QString &source, const QString &description)
    : code_(code), source_(source), description_(description)
{
    what_ = QByteArray("COM error 0x") + QByteArray::number(quint32(code), 16);
    if (!description_.isEmpty())
        what_ += ": " + description_.toUtf8();
}

NVariant NVariant::fromBool(bool v)
{
    NVariant r;
    r.type_ = Bool;
    r.number_ = v ? -1 : 0;
    return r;
}

NVariant NVariant::fromInt(qint32 v)
{
    NVariant r;
    r.type_ = Int;
    r.number_ = v;
    return r;
}

NVariant NVariant::fromDouble(double v)
{
    NVariant r;
    r.type_ = Double;
    r.number_ = v;
    return r;
}

// The fraction is the time of day: 1.5 is noon on 1899-12-31.
NVariant NVariant::fromDate(double days)
{
    NVariant r;
    r.type_ = Date;
    r.number_ = days;
    return r;
}

NVariant NVariant::fromText(const QString &v)
{
    NVariant r;
    r.type_ = Text;
    r.text_ = v;
    return r;
}

NVariant NVariant::fromArray(const QVector<NVariant> &v)
{
    NVariant r;
    r.type_ = Array;
    r.array_ = v;
    return r;
}

// The variant holds a counted reference, so the object lives at least as long as the variant does.
NVariant NVariant::fromObject(const NRef<Object> &v)
{
    NVariant r;
    r.type_ = Dispatch;
    r.object_ = v;
    return r;
}

NVariant NVariant::at(int i) const
{
    if (type_ != Array || i < 0 || i >= array_.size())
        throw ComError(qint32(0x8002000B)); // DISP_E_BADINDEX
    return array_.at(i);
}

namespace {

// Reads in the C locale whatever the user's settings: "1.5" is a number, "1,5" and blank text are
// not.
bool numberFromText(const QString &text, double &out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(v))
        out = v;
    return ok;
}

} // namespace

qint32 NVariant::toInt() const
{
    // 2.5 becomes 2 and 3.5 becomes 4. Rounding precedes the range test, so 2147483647.4 still
    // fits.
    const double v = std::nearbyint(toDouble()); // round half to even, as the system's conversion does
    // Written as a negated test so that NaN, which fails every comparison, throws as well;
    // converting it to qint32 would be undefined.
    if (!(v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()))
        throw ComError(qint32(0x8002000A)); // DISP_E_OVERFLOW
    return qint32(v);
}

double NVariant::toDouble() const
{
    double v = 0;
    switch (type_) {
    case Empty:
        return 0;
    case Bool:
    case Int:
    case Double:
    case Date:
        return number_;
    case Text:
        if (!numberFromText(text_, v))
            throw ComError(kTypeMismatch);
        return v;
    default:
        throw ComError(kTypeMismatch);
    }
}

VBool NVariant::toBool() const
{
    if (type_ == Text) {
        const QString t = text_.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return kVTrue;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return kVFalse;
    }
    return toDouble() != 0 ? kVTrue : kVFalse;
}

QString NVariant::toText() const
{
    switch (type_) {
    case Empty:
        return QString();
    case Bool:
        return number_ != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Int:
        return QString::number(qint64(number_));
    case Double:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads "0.3".
        return QString::number(number_, 'g', 15);
    case Date: {
        // Midnight gives the date alone, a time on day 0 the time alone.
        const bool midnight = number_ == std::trunc(number_);
        const QString text = variantDateToText(OleDate{number_, true}, !midnight);
        // Cuts off the date up to the first space, so 0.25 reads as six o'clock alone. Without a
        // space indexOf() gives -1 and the whole text stays.
        if (!midnight && std::trunc(number_) == 0)
            return text.mid(text.indexOf(QLatin1Char(' ')) + 1);
        return text;
    }
    case Text:
        return text_;
    default:
        throw ComError(kTypeMismatch);
    }
}

NRef<View> viewFromVariant(const NVariant &element)
{
    if (element.type() != NVariant::Dispatch)
        throw ComError(kTypeMismatch);
    return NRef<View>(dynamic_cast<View *>(element.object().get()));
}

// --- apartments and session creation --------------------------------------------

namespace {

// Starts at 0 in each thread and counts its joins not yet undone.
QThreadStorage<int> g_apartmentDepth;

QMutex g_factoryMutex;
// The caller must hold g_factoryMutex while it uses the reference. An empty function stands for
// the default back end.
SessionFactory &factorySlot()
{
    static SessionFactory f;
    return f;
}

} // namespace

NRef<Session> createDefaultSession(); // nxdxl.cpp

qint32 coInitialize()
{
    try {
        // Comes before the count is touched, so a join that fails leaves nothing to undo.
        Faults::instance().enter("coInitialize");
    } catch (const ComError &e) {
        return e.code();
    }
    int &depth = g_apartmentDepth.localData();
    return depth++ == 0 ? kOk : kFalse;
}

void coUninitialize()
{
    int &depth = g_apartmentDepth.localData();
    // A surplus leave is ignored; a negative count would make the next first join return kFalse.
    if (depth > 0)
        --depth;
}

qint32 createSessionObject(NRef<Session> &out)
{
    out.reset();
    try {
        Faults::instance().enter("createSession");
        SessionFactory f;
        {
            QMutexLocker lock(&g_factoryMutex);
            // The factory is copied under the lock and called outside it, so it may itself call
            // setSessionFactory() without a deadlock.
            f = factorySlot();
        }
        out = f ? f() : createDefaultSession();
    } catch (const ComError &e) {
        out.reset();
        return e.code();
    } catch (const std::bad_alloc &) {
        return kOutOfMemory;
    }
    // A factory that returns null without throwing is reported as an unregistered class, so kOk
    // always comes with a session.
    return out ? kOk : kClassNotRegistered;
}

// An empty function brings back the default session.
void setSessionFactory(SessionFactory factory)
{
    QMutexLocker lock(&g_factoryMutex);
    factorySlot() = std::move(factory);
}

// --- the test hook ---------------------------------------------------------------

struct Faults::Data
{
    QMutex mutex;
    QByteArray call;
    qint32 code = 0;
    QString description;
    // Failures still to be thrown; at 0 the hook only counts.
    int remaining = 0;
    int calls = 0;
};

Faults::Faults() : data_(std::make_shared<Data>()) {}

Faults &Faults::instance()
{
    static Faults faults;
    return faults;
}

// Replaces an earlier request, as one is kept at a time; the call count goes on.
void Faults::failNext(const char *call, qint32 code, const QString &description, int count)
{
    QMutexLocker lock(&data_->mutex);
    data_->call = call;
    data_->code = code;
    data_->description = description;
    data_->remaining = count;
}

void Faults::clear()
{
    QMutexLocker lock(&data_->mutex);
    data_->remaining = 0;
    data_->calls = 0;
}

int Faults::calls() const
{
    QMutexLocker lock(&data_->mutex);
    return data_->calls;
}

// Counts the call even if it then fails. Calls of another name use up no failure: after
// failNext("createSession", kFail, text, 2) two session creations fail and the third passes,
// however many coInitialize() calls lie between.
void Faults::enter(const char *call)
{
    QMutexLocker lock(&data_->mutex);
    ++data_->calls;
    if (data_->remaining <= 0)
        return;
    if (data_->call != "*" && data_->call != call)
        return;
    --data_->remaining;
    // Copied while the lock is held, since another thread may change the request once it is
    // released.
    const ComError error(data_->code, QStringLiteral("Notes"), data_->description);
    lock.unlock();
    throw error;
}

} // namespace nx
} // namespace lotus
