#include "formats/ooxml/xlsxworkbook.h"

#include "formats/ooxml/openxmlformat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ooxml {

namespace {

int toInt(const QStringRef &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// The name without its prefix, as a namespace-aware reader gives it.
QStringRef localPart(const QStringRef &name)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

bool isLocal(const QXmlStreamReader &reader, const char *name)
{
    return localPart(reader.qualifiedName()) == QLatin1String(name);
}

// Text made only of blanks is no text node of its own.
bool isBlankText(const QXmlStreamReader &reader)
{
    if (reader.isCDATA())
        return false;
    for (const QChar c : reader.text()) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// A reader over a decoded part that refuses a document type declaration, so no entity of
// the part is ever expanded.
class PartReader : public QXmlStreamReader
{
public:
    explicit PartReader(const QString &text) : QXmlStreamReader(text) { setNamespaceProcessing(false); }

    // The next token; false at the end or on a fault.
    bool next()
    {
        if (atEnd())
            return false;
        const TokenType token = readNext();
        if (token == DTD) {
            raiseError(QStringLiteral("document type declaration"));
            return false;
        }
        return token != Invalid && token != EndDocument;
    }

    // True when the whole part was well-formed.
    bool complete() const { return !hasError(); }
};

// The text of the "t" elements below collecting elements (string items, inline strings):
// phonetic runs are left out, a "t" counts at most 17 levels down, and a "t" inside
// another is part of the outer one.
class RunCollector
{
public:
    enum Kind : char { Plain, Text, Phonetic };

    // Call for every start element, after open() when it collects.
    void start(const QXmlStreamReader &reader)
    {
        const int depth = m_kinds.size();
        const QStringRef local = localPart(reader.qualifiedName());
        const Kind kind = local == QLatin1String("t") ? Text
                          : local == QLatin1String("rPh") ? Phonetic
                                                          : Plain;
        m_kinds.append(kind);
        if (kind != Text || m_open.isEmpty())
            return;
        Capture capture{depth, {}};
        for (int i = m_open.size() - 1; i >= 0 && m_open.at(i).depth >= depth - 17; --i) {
            bool blocked = false;
            for (int d = m_open.at(i).depth + 1; d < depth && !blocked; ++d)
                blocked = m_kinds.at(d) != Plain;
            if (!blocked && m_open.at(i).depth < depth)
                capture.targets.append(m_open.at(i).slot);
        }
        if (!capture.targets.isEmpty())
            m_captures.append(capture);
    }

    // The element about to start collects into a new slot; returns it.
    int open()
    {
        m_open.append(Open{m_kinds.size(), texts.size()});
        texts.append(QString());
        return texts.size() - 1;
    }

    // False when the text grew beyond what a part of its size can hold.
    bool characters(const QXmlStreamReader &reader)
    {
        if (m_captures.isEmpty() || isBlankText(reader))
            return true;
        const QStringRef text = reader.text();
        for (const Capture &c : qAsConst(m_captures)) {
            for (int slot : c.targets) {
                m_total += text.size();
                if (m_total > maxPartBytes)
                    return false;
                texts[slot] += text;
            }
        }
        return true;
    }

    void end()
    {
        if (m_kinds.isEmpty())
            return;
        m_kinds.removeLast();
        const int depth = m_kinds.size();
        if (!m_captures.isEmpty() && m_captures.last().depth == depth)
            m_captures.removeLast();
        if (!m_open.isEmpty() && m_open.last().depth == depth)
            m_open.removeLast();
    }

    QVector<QString> texts;

private:
    struct Open
    {
        int depth;
        int slot;
    };
    struct Capture
    {
        int depth;
        QVarLengthArray<int, 2> targets;
    };
    QVector<char> m_kinds;
    QVector<Open> m_open;
    QVector<Capture> m_captures;
    qint64 m_total = 0;
};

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

bool XlsxWorkbook::readSharedStrings(const QString &xml)
{
    // One entry per string item: a string of several formatted runs stays one string,
    // so the indexes of the strings after it do not shift.
    PartReader reader(xml);
    RunCollector runs;
    while (reader.next()) {
        if (reader.isStartElement()) {
            if (isLocal(reader, "si"))
                runs.open();
            runs.start(reader);
        } else if (reader.isEndElement()) {
            runs.end();
        } else if (reader.isCharacters() && !runs.characters(reader)) {
            return false;
        }
    }
    if (!reader.complete())
        return false;
    for (QString &text : runs.texts)
        sharedStrings.append(std::move(text));
    return true;
}

bool XlsxWorkbook::readWorkbook(const QString &xml)
{
    PartReader reader(xml);
    QVector<QPair<QString, QString>> sheets;
    while (reader.next()) {
        if (!reader.isStartElement() || !isLocal(reader, "sheet"))
            continue;
        QString id;
        const QXmlStreamAttributes attrs = reader.attributes();
        for (const QXmlStreamAttribute &a : attrs) {
            const QStringRef name = a.qualifiedName();
            // Namespace declarations are no attributes.
            if (name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:")))
                continue;
            if (localPart(name) == QLatin1String("id")) {
                id = a.value().toString();
                break;
            }
        }
        sheets.append(qMakePair(id, attrs.value(QLatin1String("name")).toString()));
    }
    if (!reader.complete())
        return false;
    for (const auto &sheet : qAsConst(sheets)) {
        sheetMap[sheet.first].name = sheet.second;
        sheetQueue.append(sheet.first);
    }
    return true;
}

bool XlsxWorkbook::readRelationships(const QString &xml)
{
    PartReader reader(xml);
    QVector<QPair<QString, QString>> targets;
    while (reader.next()) {
        if (!reader.isStartElement() || !isLocal(reader, "Relationship"))
            continue;
        const QXmlStreamAttributes attrs = reader.attributes();
        const QStringRef target = attrs.value(QLatin1String("Target"));
        if (!target.contains(QLatin1String("sheet"), Qt::CaseInsensitive))
            continue;
        // An absolute target names the part from the package root.
        targets.append(qMakePair(attrs.value(QLatin1String("Id")).toString(),
                                 target.startsWith(QLatin1Char('/')) ? target.mid(1).toString()
                                                                     : QStringLiteral("xl/") + target));
    }
    if (!reader.complete())
        return false;
    for (const auto &t : qAsConst(targets))
        sheetMap[t.first].target = t.second;
    return true;
}

bool XlsxWorkbook::readWorksheet(const QString &path, const QString &xml)
{
    struct Cell
    {
        int owner; // which "c" element, in document order
        CellValue value;
        int inlineSlot; // the collected text of an inline string, else -1
    };
    struct Open
    {
        int depth;
        int owner;
        bool shared;
        int style;
    };
    PartReader reader(xml);
    RunCollector runs;
    QVector<Cell> found;
    QVector<Open> open;
    int depth = 0;
    int owners = 0;
    bool nested = false;
    int pending = -1; // the value whose text the next node gives
    while (reader.next()) {
        const QXmlStreamReader::TokenType token = reader.tokenType();
        if (pending >= 0) {
            // The value is the first node below "v": text, a comment's or an instruction's data.
            if (token == QXmlStreamReader::Characters) {
                if (isBlankText(reader))
                    continue;
                found[pending].value.value = reader.text().toString();
            } else if (token == QXmlStreamReader::Comment) {
                found[pending].value.value = reader.text().toString();
            } else if (token == QXmlStreamReader::ProcessingInstruction) {
                found[pending].value.value = reader.processingInstructionData().toString();
            }
            pending = -1;
        }
        if (token == QXmlStreamReader::StartElement) {
            const bool child = !open.isEmpty() && open.last().depth == depth - 1;
            // A value is found by its local name, as the cell around it is: a sheet written
            // with a prefix ("x:c", "x:v") would otherwise keep only its inline strings.
            if (child &&
                localPart(reader.qualifiedName()).compare(QLatin1String("v"), Qt::CaseInsensitive) == 0) {
                const Open &c = open.last();
                found.append(Cell{c.owner, CellValue{c.shared ? 1 : 0, QString(), c.style}, -1});
                pending = found.size() - 1;
            } else if (child && isLocal(reader, "is")) {
                // An inline string is text as it stands.
                found.append(Cell{open.last().owner, CellValue{0, QString(), -1}, runs.open()});
            }
            if (isLocal(reader, "c")) {
                const QXmlStreamAttributes attrs = reader.attributes();
                const bool shared = attrs.hasAttribute(QLatin1String("t")) &&
                                    attrs.value(QLatin1String("t")).compare(QLatin1String("s"),
                                                                            Qt::CaseInsensitive) == 0;
                nested = nested || !open.isEmpty();
                open.append(Open{depth, owners++, shared, toInt(attrs.value(QLatin1String("s")))});
            }
            runs.start(reader);
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            runs.end();
            if (!open.isEmpty() && open.last().depth == depth)
                open.removeLast();
        } else if (token == QXmlStreamReader::Characters && !runs.characters(reader)) {
            return false;
        }
    }
    if (!reader.complete())
        return false;
    // The values of a cell stand together even when another cell stood inside it.
    if (nested)
        std::stable_sort(found.begin(), found.end(),
                         [](const Cell &a, const Cell &b) { return a.owner < b.owner; });
    QString key = path;
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QVector<CellValue> &cells = cellLists[key];
    cells.clear();
    cells.reserve(found.size());
    for (Cell &cell : found) {
        if (cell.inlineSlot >= 0)
            cell.value.value = std::move(runs.texts[cell.inlineSlot]);
        cells.append(std::move(cell.value));
    }
    return true;
}

bool XlsxWorkbook::readStyles(const QString &xml)
{
    // Each list counts only when the part has exactly one of it.
    PartReader reader(xml);
    QHash<int, int> custom;
    QVector<int> formats;
    int numFmtsSeen = 0, cellXfsSeen = 0;
    int depth = 0;
    int numFmtsDepth = -1, cellXfsDepth = -1;
    while (reader.next()) {
        if (reader.isStartElement()) {
            const QXmlStreamAttributes attrs = reader.attributes();
            const QStringRef name = reader.qualifiedName();
            if (depth == numFmtsDepth + 1 && numFmtsDepth >= 0 && name == QLatin1String("numFmt")) {
                const int id = toInt(attrs.value(QLatin1String("numFmtId")));
                if (id != 0)
                    custom.insert(id, classifyNumberFormat(attrs.value(QLatin1String("formatCode")).toString()));
            } else if (depth == cellXfsDepth + 1 && cellXfsDepth >= 0 && name == QLatin1String("xf")) {
                formats.append(toInt(attrs.value(QLatin1String("numFmtId"))));
            }
            if (isLocal(reader, "numFmts") && numFmtsSeen++ == 0)
                numFmtsDepth = depth;
            if (isLocal(reader, "cellXfs") && cellXfsSeen++ == 0)
                cellXfsDepth = depth;
            ++depth;
        } else if (reader.isEndElement()) {
            --depth;
            if (depth == numFmtsDepth)
                numFmtsDepth = -1;
            if (depth == cellXfsDepth)
                cellXfsDepth = -1;
        }
    }
    if (!reader.complete())
        return false;
    customFormats = numFmtsSeen == 1 ? custom : QHash<int, int>();
    cellFormats = cellXfsSeen == 1 ? formats : QVector<int>();
    return true;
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
    const QVector<CellValue> &cells = it.value();
    QVector<QString> texts;
    texts.reserve(cells.size());
    qint64 length = 0;
    for (const CellValue &cell : cells) {
        QString text = cell.value;
        if (cell.kind == 1) {
            bool ok = false;
            const int index = cell.value.toInt(&ok, 10);
            text = ok && index >= 0 && index < sharedStrings.size() ? sharedStrings.at(index) : QString();
        }
        texts.append(formatCell(text, cell.style));
        length += texts.last().size() + 1;
    }
    QString content;
    // A sheet of many references to long shared strings may not fit: it then grows as
    // far as it can.
    if (length < std::numeric_limits<int>::max() / 2)
        content.reserve(int(length));
    for (const QString &text : qAsConst(texts)) {
        content += text;
        content += QLatin1Char('\n');
    }
    return content;
}

} // namespace ooxml
