#pragma once
// The exception family thrown between the parts of the engine. Each carries the
// concrete type name, the throwing function ("Class::method"), a message and a code;
// catchers write the joined what() text into the process's error file.

#include <QByteArray>
#include <QException>
#include <QString>

namespace except {

// Catch-all interface of the family.
struct BaseException
{
    virtual const QString &name() const = 0;
    virtual const QString &function() const = 0;
    virtual const QString &message() const = 0;
    virtual int code() const = 0;
    // Each non-empty part followed by "\n"; a code of 0 adds nothing.
    virtual const char *what() const noexcept = 0;
    virtual void raise() const = 0;
    // A heap copy of the concrete exception; the caller deletes it.
    virtual BaseException *clone() const = 0;
    virtual ~BaseException() = default;
};

// The system's own exceptions.
struct KXExcept : BaseException
{
};

// Exceptions of plug-ins.
struct PluginExcept : KXExcept
{
};

// QException first, so the family is catchable as std::exception and re-thrown
// across QtConcurrent; Base gives the interface; Impl is the concrete class.
template <class Base, class Impl>
class BaseExceptionImpl : public QException, public Base
{
public:
    BaseExceptionImpl() = default;
    BaseExceptionImpl(const BaseExceptionImpl &) = default;
    BaseExceptionImpl &operator=(const BaseExceptionImpl &) = default;
    ~BaseExceptionImpl() override = default;

    const QString &name() const override { return name_; }
    const QString &function() const override { return function_; }
    const QString &message() const override { return message_; }
    int code() const override { return code_; }

    const char *what() const noexcept override
    {
        cache_ = QByteArray();
        appendLine(name_);
        appendLine(function_);
        appendLine(message_);
        if (code_ != 0) {
            cache_ += QByteArray::number(code_);
            cache_ += '\n';
        }
        return cache_.constData();
    }

    void raise() const override { throw static_cast<const Impl &>(*this); }

    // The class being defined is a valid covariant return for both bases.
    BaseExceptionImpl *clone() const override { return new Impl(static_cast<const Impl &>(*this)); }

    // Takes the parts of another exception of the family; never throws.
    virtual void assign(const BaseExceptionImpl &other) noexcept
    {
        try {
            name_ = other.name();
            message_ = other.message_;
            function_ = other.function_;
            code_ = other.code_;
        } catch (...) {
        }
    }

    // message and function are UTF-8; never throws.
    void set(const char *message, const char *function, int code) noexcept
    {
        try {
            name_ = QString::fromLatin1(Impl::typeName());
            message_ = QString::fromUtf8(message ? message : "");
            function_ = QString::fromUtf8(function ? function : "");
            code_ = code;
        } catch (...) {
        }
    }

    // The same for texts the caller already holds as QString.
    void set(const QString &message, const QString &function, int code) noexcept
    {
        try {
            name_ = QString::fromLatin1(Impl::typeName());
            message_ = message;
            function_ = function;
            code_ = code;
        } catch (...) {
        }
    }

private:
    void appendLine(const QString &part) const
    {
        if (part.isEmpty())
            return;
        cache_ += part.toUtf8();
        cache_ += '\n';
    }

    QString name_;
    QString function_;
    QString message_;
    int code_ = 0;
    mutable QByteArray cache_; // shared with copies until one of them calls what()
};

struct KXExceptImpl : BaseExceptionImpl<KXExcept, KXExceptImpl>
{
    static const char *typeName() { return "struct except::KXExceptImpl"; }
};

struct LotusNotesExcept : BaseExceptionImpl<PluginExcept, LotusNotesExcept>
{
    static const char *typeName() { return "struct except::LotusNotesExcept"; }
};

// Builds and throws a KXExceptImpl, the usual throwing site in one call.
[[noreturn]] void raiseKX(const QString &message, const QString &function, int code = 0);

// Tags that cut short the analysis of one document; thrown and caught by value.
struct AbortExcept
{
};
struct TimeoutExcept
{
};

} // namespace except

namespace lst {

// The container's exception: a fixed 500-byte message buffer.
class ListExcept : public QException
{
public:
    enum { BufferSize = 500 };
    // Keeps at most 499 bytes of message.
    explicit ListExcept(const char *message = nullptr) noexcept;
    const char *what() const noexcept override { return text_; }
    void raise() const override { throw *this; }
    ListExcept *clone() const override { return new ListExcept(*this); }

private:
    char text_[BufferSize];
};

} // namespace lst
