#pragma once
// Named attributes of Notes documents and attachments, read on first use and kept
// until dropped, and the compare rules of the reader's lists.

#include <QMutex>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace lotus {

class IMailAttribute
{
public:
    virtual bool isLinked() const = 0;
    virtual QString name() const = 0;
    virtual QString label() const = 0;
    virtual QVariant value() = 0;
    virtual void dropValue() = 0;
    virtual bool isHidden() const = 0;
    virtual void setHidden(bool hidden) = 0;

protected:
    // Lists hold and destroy the concrete type.
    ~IMailAttribute() = default;
};

template <class T> class MailAttribute final : public IMailAttribute
{
public:
    using ValueFunction = QVariant (*)(T *owner, const QString &name);

    // Read through a value function of the owner.
    MailAttribute(const QString &name, T *owner, ValueFunction function, const QString &label = QString())
        : name_(name), label_(label), owner_(owner), function_(function)
    {
    }
    // A fixed value.
    MailAttribute(const QString &name, const QVariant &value, const QString &label = QString())
        : name_(name), label_(label), value_(value)
    {
    }
    // Forwards to another attribute, which it does not own.
    explicit MailAttribute(IMailAttribute *link) : link_(link) {}
    ~MailAttribute() = default;
    MailAttribute(const MailAttribute &) = delete;
    MailAttribute &operator=(const MailAttribute &) = delete;

    bool isLinked() const override { return link_ != nullptr; }
    QString name() const override { return link_ ? link_->name() : name_; }
    QString label() const override
    {
        if (link_)
            return link_->label();
        return label_.isEmpty() ? name_ : label_;
    }
    // An invalid kept value counts as not read: it is asked for again next time. The
    // value function runs without the lock: it reads Notes, which waits for the base's
    // lock, and the change check drops values while it holds that one. A value read
    // while it was dropped is returned but not kept.
    QVariant value() override
    {
        if (link_)
            return link_->value();
        quint64 generation = 0;
        {
            QMutexLocker lock(&mutex_);
            if (value_.isValid() || !owner_ || !function_)
                return value_;
            generation = generation_;
        }
        const QVariant v = function_(owner_, name_);
        QMutexLocker lock(&mutex_);
        if (generation == generation_ && !value_.isValid())
            value_ = v;
        return v;
    }
    void dropValue() override
    {
        if (link_) {
            link_->dropValue();
            return;
        }
        QMutexLocker lock(&mutex_);
        if (owner_ && function_) {
            value_ = QVariant();
            ++generation_;
        }
    }
    bool isHidden() const override
    {
        if (hidden_ >= 0)
            return hidden_ == 1;
        return link_ ? link_->isHidden() : false;
    }
    void setHidden(bool hidden) override { hidden_ = hidden ? 1 : 0; }

private:
    QString name_;
    QString label_;
    QVariant value_;
    QMutex mutex_;
    quint64 generation_ = 0;
    int hidden_ = -1;
    T *owner_ = nullptr;
    ValueFunction function_ = nullptr;
    IMailAttribute *link_ = nullptr;
};

// Attributes ordered and found by name, ignoring case.
struct MailAttributeCompare
{
    int compare(const IMailAttribute *a, const IMailAttribute *b, std::intptr_t /*extra*/) const
    {
        if (!a || !b)
            return a ? 1 : (b ? -1 : 0);
        return compareNames(a->name(), b->name());
    }
    static int compareNames(const QString &a, const QString &b)
    {
        const int r = QString::compare(a.toCaseFolded(), b.toCaseFolded());
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
};

// Reader records ordered and found by their key (an item's primary identifier, a
// folder's view name), case-sensitively. T gives its key through lnObjectKey.
template <class T> struct FindLNObject
{
    int compare(const T *a, const T *b, std::intptr_t /*extra*/) const
    {
        if (!a || !b)
            return a ? 1 : (b ? -1 : 0);
        const int r = QString::compare(lnObjectKey(*a), lnObjectKey(*b));
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
};

// True when the UTF-8 form of text equals name byte for byte, ignoring Latin-1 case.
bool sameName(const QString &text, const char *name);

// Adds item to a record list kept sorted by key: null and an item whose key is already
// there are ignored. Gives whether it was added.
template <class List, class T> bool addSortedUnique(List &list, T *item)
{
    if (!item || list.find(item, true))
        return false;
    list.append(item);
    list.sort(1);
    return true;
}

} // namespace lotus
