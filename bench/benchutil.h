#pragma once
// Helpers of trovarex-bench: the private state folder, sizes, memory and the
// machine-readable result line.

#include <QList>
#include <QPair>
#include <QString>

namespace bench {

// Exit codes.
constexpr int kOk = 0;
constexpr int kFailed = 1;   // the run itself went wrong
constexpr int kBadInput = 2; // arguments, folders, not an index

// The index's settings file and CLucene folder inside INDEXDIR.
QString settingsFileIn(const QString &indexDir);
QString luceneDirIn(const QString &indexDir);

// Points the data, configuration and cache folders of this process into the state folder
// of INDEXDIR, so a run never reads or changes the user's own settings and indexes.
// Call before anything reads a setting. False when the folder cannot be made.
bool usePrivateState(const QString &indexDir);

// Bytes of every file below path (links not followed).
qint64 folderBytes(const QString &path);
// Peak resident memory of this process, in KiB.
qint64 peakResidentKiB();

QString megabytes(qint64 bytes);

// One "RESULT key=value ..." line; values are percent-encoded so the line splits on
// blanks.
QString resultLine(const QList<QPair<QString, QString>> &fields);

} // namespace bench
