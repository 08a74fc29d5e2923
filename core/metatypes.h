#pragma once
// Registration of the system's shared types with Qt's meta-type system, so they cross
// threads in queued signals and live in settings files as variants.
//
// Rule: a type is declared with Q_DECLARE_METATYPE under its qualified name and then
// registered under that name; a name holding "::" is registered again under the text
// after the first "::" (a second name of the same type, never a new type). Types kept
// in settings files also get their data-stream operators.
//
// Each header that declares registered types runs its registration from a static
// initialiser, so every program and test that includes it has the names before main:
//
//     namespace { [[maybe_unused]] const bool kFooTypes = foo::registerFooTypes(); }
//
// Repeating a registration from several source files is harmless: Qt returns the
// existing identifier.

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>

namespace trx {

// The text after the first "::" of name, or empty when there is none.
inline QByteArray secondTypeName(const char *name)
{
    const QByteArray n(name);
    const int at = n.indexOf("::");
    return at < 0 ? QByteArray() : n.mid(at + 2);
}

// Registers T under name and, where name holds "::", under the part after it.
template <class T>
int registerType(const char *name)
{
    const int id = qRegisterMetaType<T>(name);
    const QByteArray second = secondTypeName(name);
    if (!second.isEmpty())
        qRegisterMetaType<T>(second.constData());
    return id;
}

// The same, with T's data-stream operators under both names.
template <class T>
int registerStreamType(const char *name)
{
    const int id = registerType<T>(name);
    qRegisterMetaTypeStreamOperators<T>(name);
    const QByteArray second = secondTypeName(name);
    if (!second.isEmpty())
        qRegisterMetaTypeStreamOperators<T>(second.constData());
    return id;
}

} // namespace trx
