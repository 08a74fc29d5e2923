#pragma once
// The libraries the programs build on, with their licences. THIRD-PARTY.md at the top of
// the repository is the one list: it is compiled in, and the about box shows what it reads
// here, so the document and the program cannot disagree.
#include <QList>
#include <QString>

namespace trx {

struct ThirdPartyComponent
{
    QString name;
    QString package;
    QString licence;
    QString use;
};

// The rows of the first table of a Markdown text (header and rule lines left out).
QList<ThirdPartyComponent> parseComponentTable(const QString &markdown);

// The libraries table of the compiled-in THIRD-PARTY.md.
QList<ThirdPartyComponent> thirdPartyComponents();

} // namespace trx
