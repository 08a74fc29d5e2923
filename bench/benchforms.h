#pragma once
// The morphology plug-in of a program folder: how long it takes to load, and how long a
// word's forms take to look up through the search program's adapter.

#include <QString>
#include <QStringList>

namespace bench {

// Prints each word's number of forms and time per lookup, then the result line.
int runForms(const QString &programDir, const QStringList &words);

} // namespace bench
