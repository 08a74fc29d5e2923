#pragma once
// Small system helpers shared by many parts. None of them throws.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

// Text of a system error code; codes that the pipe and the named handles report with
// their Windows numbers (2, 183, 231, 234, 535) get their own texts, others the C
// library's. At most 1024 characters; empty when there is no text.
QString formatErrorText(int code);

// "%NAME%" references replaced by the environment; empty when the result would need
// 32,767 characters or more.
QString expandEnvironment(const QString &text);

// The private folder for crash files (below the runtime folder); empty when none.
QString tempFolder();
// The system root and drive: "/" on Linux; computed once.
QString systemRoot();
QString systemDrive();

// Linux has no short or long forms of names: both give the path itself.
bool longPathName(const QString &path, QString &out);
bool shortPathName(const QString &path, QString &out);

// Same path, ignoring one trailing separator and the direction of separators.
// Letter case counts: Linux file names are case-sensitive.
bool samePath(const QString &a, const QString &b);

// Full path of the file holding address (null: the program file).
QString modulePath(const void *address = nullptr);

QUuid createGuid(bool *ok = nullptr);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
bool guidToText(const QUuid &guid, QString &out);
QString newGuidText(bool *ok = nullptr);

// Whole-word tests: a word counts where it is bounded by the text's ends, blanks,
// commas or semicolons.
bool hasWord(const QString &word, const QString &text, Qt::CaseSensitivity cs = Qt::CaseSensitive);
bool startsWithAnyWord(const QString &text, const QString &words, Qt::CaseSensitivity cs = Qt::CaseSensitive);
int indexOfEqual(const QStringList &list, const QString &text, Qt::CaseSensitivity cs = Qt::CaseSensitive);

namespace vfs {
// hasWord on 8-bit strings, exact bytes; false when either is empty.
bool hasWordToken(const char *word, const char *text);
} // namespace vfs
