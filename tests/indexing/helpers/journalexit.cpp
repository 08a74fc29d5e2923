// Ends the process while the foreground journal still has its finish block queued:
// the journal is made before the indexing state it reads, and a long queue of lines
// keeps its thread busy until the static objects are destroyed.
#include "indexing/indexingstate.h"
#include "indexing/logjournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LogJournal *journal = LogJournal::instance();
    QDir().mkpath(QFileInfo(journal->fileName()).path());
    std::printf("%s\n", qPrintable(journal->fileName()));
    std::fflush(stdout);
    foregroundIndexingState()->setState(IndexState::Completed, cmnt::IndexId(), QStringLiteral("all done"));
    journal->startIndexing(QUuid::createUuid());
    for (int i = 0; i < 20000; ++i)
        journal->write(QStringLiteral("line %1").arg(i));
    ProgressNodeInfo totals;
    totals.processedObjects = 7;
    journal->finishIndexing(totals);
    return 0;
}
