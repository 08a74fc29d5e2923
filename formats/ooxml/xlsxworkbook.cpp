#include "formats/ooxml/xlsxworkbook.h"

#include "formats/ooxml/openxmlformat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace ooxml {

namespace {

QList<QDomElement> byLocalName(const QDomDocument &doc, const char *name)
{
    return elementsByLocalName(doc, QLatin1String(name));
}

QString attributeByLocalName(const QDomElement &e, const char *name)
{
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.size(); ++i) {
        const QDomNode a = attrs.item(i);
        const QString local = a.localName().isEmpty() ? a.nodeName() : a.localName();
        if (local == QLatin1String(name))
            return a.nodeValue();
    }
    return QString();
}

int toInt(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// Text of the "t" elements below a node, phonetic runs left out.
void collectText(const QDomNode &node, QString &out, int depth)
{
    if (depth > 16)
        return;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QString local = child.localName();
        if (local == QLatin1String("t"))
            out += child.toElement().text();
        else if (local != QLatin1String("rPh"))
            collectText(child, out, depth + 1);
    }
}

QDate serialDate(double days)
{
    const qint64 n = qint64(std::floor(days));
    QDate date = QDate(1900, 1, 1).addDays(n - 1);
    // Serial day 60 is 29 February 1900, which the calendar does not have.
    if (date > QDate(1900, 2, 28))
        date = date.addDays(-1);
    return date;
}

QTime dayTime(double days)
{
    const double ms = days * 86400000.0;
    if (!std::isfinite(ms))
        return QTime(0, 0);
    const qint64 whole = qint64(std::fmod(ms, 86400000.0));
    return QTime(0, 0).addMSecs(int(whole));
}

double toDouble(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

int classifyNumberFormat(const QString &code)
{
    QString stripped;
    bool quoted = false, bracketed = false;
    for (const QChar c : code) {
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
        } else if (bracketed) {
            if (c == QLatin1Char(']'))
                bracketed = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            bracketed = true;
        } else {
            stripped += c;
        }
    }
    const auto has = [&](const char *s) { return stripped.contains(QLatin1String(s), Qt::CaseInsensitive); };
    const bool date = has("d") || has("mmm") || has("yy");
    const bool time = has("h") || has("ss");
    if (date && time)
        return 4;
    if (date)
        return 2;
    if (time)
        return 3;
    if (has("m"))
        return 3;
    if (has("#") || has("0") || has("?"))
        return has("%") ? 5 : 1;
    return 0;
}

QString formatNumber(const QString &value)
{
    return QLocale().toString(toDouble(value), 'f', 2);
}

QString formatPercent(const QString &value)
{
    return QLocale().toString(toDouble(value) * 100.0, 'f', 2) + QLatin1Char('%');
}

QString formatDate(const QString &value)
{
    // A stored date may carry a time of day; the day is its whole part.
    const double v = toDouble(value);
    if (std::fabs(v) > 3e6)
        return value;
    return QLocale().toString(serialDate(v), QLocale::ShortFormat);
}

QString formatTime(const QString &value)
{
    return QLocale().toString(dayTime(toDouble(value)), QLocale::LongFormat);
}

QString formatDateTime(const QString &value)
{
    const double v = toDouble(value);
    if (std::fabs(v) > 3e6)
        return value;
    const double whole = std::floor(v);
    const QLocale locale;
    return locale.toString(serialDate(whole), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(dayTime(v - whole), QLocale::ShortFormat);
}

void XlsxWorkbook::readSharedStrings(const QDomDocument &doc)
{
    // One entry per string item: a string of several formatted runs stays one string,
    // so the indexes of the strings after it do not shift.
    const QList<QDomElement> items = byLocalName(doc, "si");
    for (int i = 0; i < items.size(); ++i) {
        QString text;
        collectText(items.at(i), text, 0);
        sharedStrings.append(text);
    }
}

void XlsxWorkbook::readWorkbook(const QDomDocument &doc)
{
    const QList<QDomElement> sheets = byLocalName(doc, "sheet");
    for (int i = 0; i < sheets.size(); ++i) {
        const QDomElement sheet = sheets.at(i);
        const QString id = attributeByLocalName(sheet, "id");
        sheetMap[id].name = sheet.attribute(QStringLiteral("name"));
        sheetQueue.append(id);
    }
}

void XlsxWorkbook::readRelationships(const QDomDocument &doc)
{
    const QList<QDomElement> rels = byLocalName(doc, "Relationship");
    for (int i = 0; i < rels.size(); ++i) {
        const QDomElement rel = rels.at(i);
        const QString target = rel.attribute(QStringLiteral("Target"));
        if (!target.contains(QLatin1String("sheet"), Qt::CaseInsensitive))
            continue;
        // An absolute target names the part from the package root.
        sheetMap[rel.attribute(QStringLiteral("Id"))].target =
            target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    }
}

void XlsxWorkbook::readWorksheet(const QString &path, const QDomDocument &doc)
{
    QString key = path;
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QVector<CellValue> &cells = cellLists[key];
    cells.clear();
    const QList<QDomElement> list = byLocalName(doc, "c");
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement c = list.at(i);
        const bool typed = c.hasAttribute(QStringLiteral("t"));
        const QString type = c.attribute(QStringLiteral("t"));
        for (QDomNode child = c.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.nodeName().compare(QLatin1String("v"), Qt::CaseInsensitive) == 0) {
                CellValue cell;
                cell.value = child.firstChild().nodeValue();
                cell.style = toInt(c.attribute(QStringLiteral("s")));
                cell.kind = typed && type.compare(QLatin1String("s"), Qt::CaseInsensitive) == 0 ? 1 : 0;
                cells.append(cell);
            } else if (child.localName() == QLatin1String("is")) {
                // An inline string is text as it stands.
                CellValue cell;
                collectText(child, cell.value, 0);
                cell.style = -1;
                cells.append(cell);
            }
        }
    }
}

void XlsxWorkbook::readStyles(const QDomDocument &doc)
{
    customFormats.clear();
    const QList<QDomElement> numFmts = byLocalName(doc, "numFmts");
    if (numFmts.size() == 1) {
        for (QDomNode n = numFmts.at(0).firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (n.nodeName() != QLatin1String("numFmt"))
                continue;
            const QDomElement e = n.toElement();
            const int id = toInt(e.attribute(QStringLiteral("numFmtId")));
            if (id != 0)
                customFormats.insert(id, classifyNumberFormat(e.attribute(QStringLiteral("formatCode"))));
        }
    }
    cellFormats.clear();
    const QList<QDomElement> xfs = byLocalName(doc, "cellXfs");
    if (xfs.size() == 1) {
        for (QDomNode n = xfs.at(0).firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (n.nodeName() == QLatin1String("xf"))
                cellFormats.append(toInt(n.toElement().attribute(QStringLiteral("numFmtId"))));
        }
    }
}

QString XlsxWorkbook::formatCell(const QString &text, int style) const
{
    if (style < 0 || style >= cellFormats.size())
        return text;
    const int id = cellFormats.at(style);
    int kind;
    if (customFormats.contains(id)) {
        kind = customFormats.value(id);
    } else if ((id >= 1 && id <= 4) || (id >= 11 && id <= 13) || (id >= 37 && id <= 40) || id == 48) {
        kind = 1;
    } else if (id == 9 || id == 10) {
        kind = 5;
    } else if (id >= 14 && id <= 17) {
        kind = 2;
    } else if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) {
        kind = 3;
    } else if (id == 22) {
        kind = 4;
    } else {
        kind = 0;
    }
    switch (kind) {
    case 1:
        return formatNumber(text);
    case 2:
        return formatDate(text);
    case 3:
        return formatTime(text);
    case 4:
        return formatDateTime(text);
    case 5:
        return formatPercent(text);
    default:
        return text;
    }
}

QString XlsxWorkbook::sheetContent(const QString &relationshipId) const
{
    QString key = sheetMap.value(relationshipId).target;
    if (key.isEmpty())
        return QString();
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Part names in a package ignore case.
    auto it = cellLists.constFind(key);
    if (it == cellLists.constEnd()) {
        for (auto i = cellLists.constBegin(); i != cellLists.constEnd(); ++i) {
            if (i.key().compare(key, Qt::CaseInsensitive) == 0) {
                it = i;
                break;
            }
        }
    }
    if (it == cellLists.constEnd())
        return QString();
    QString content;
    for (const CellValue &cell : it.value()) {
        QString text = cell.value;
        if (cell.kind == 1) {
            bool ok = false;
            const int index = cell.value.toInt(&ok, 10);
            text = ok && index >= 0 && index < sharedStrings.size() ? sharedStrings.at(index) : QString();
        }
        content += formatCell(text, cell.style);
        content += QLatin1Char('\n');
    }
    return content;
}

} // namespace ooxml
