/*
 * Reads the component list from a Markdown table compiled into the program. thirdPartyComponents
 * opens the resource and hands its text to parseComponentTable, which splits each table line with
 * cells, skips the header and the rule line and fills a component from the first four columns. A
 * resource that cannot be opened gives an empty list.
 */
#include "core/thirdparty.h"

#include <QFile>
#include <QStringList>

// Resources of a static library need an explicit init from outside any namespace.
static void initThirdPartyResource()
{
    Q_INIT_RESOURCE(thirdparty);
}

namespace trx {

namespace {

QStringList cells(const QString &line)
{
    QString inner = line.trimmed();
    // Drops the leading bar, which the caller has checked for; left in, it would add an empty
    // first cell and shift the columns.
    inner = inner.mid(1);
    if (inner.endsWith(QLatin1Char('|')))
        inner.chop(1);
    QStringList out = inner.split(QLatin1Char('|'));
    for (QString &c : out)
        c = c.trimmed();
    return out;
}

bool isRule(const QStringList &row)
{
    for (const QString &c : row) {
        if (c.isEmpty())
            return false;
        for (QChar ch : c) {
            if (ch != QLatin1Char('-') && ch != QLatin1Char(':'))
                return false;
        }
    }
    return !row.isEmpty();
}

} // namespace

QList<ThirdPartyComponent> parseComponentTable(const QString &markdown)
{
    QList<ThirdPartyComponent> out;
    bool inTable = false;
    bool headerSeen = false;
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const bool tableLine = line.trimmed().startsWith(QLatin1Char('|'));
        if (!tableLine) {
            // The first line without a bar ends the table, so later tables are not read.
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        const QStringList row = cells(line);
        if (!headerSeen) {
            headerSeen = true;
            continue;
        }
        if (isRule(row))
            continue;
        ThirdPartyComponent c;
        // value() gives an empty string for a missing column, so short rows do no harm.
        c.name = row.value(0);
        c.package = row.value(1);
        c.licence = row.value(2);
        c.use = row.value(3);
        if (!c.name.isEmpty())
            out.append(c);
    }
    return out;
}

QList<ThirdPartyComponent> thirdPartyComponents()
{
    initThirdPartyResource();
    QFile f(QStringLiteral(":/trovarex/THIRD-PARTY.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseComponentTable(QString::fromUtf8(f.readAll()));
}

} // namespace trx
