#pragma once
// What a SpreadsheetML workbook holds for the index: sheets in workbook order with their
// worksheet parts, shared strings, cell values and the number formats that say how a
// value is written.

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ooxml {

// 0 none, 1 number, 2 date, 3 time, 4 date and time, 5 percentage.
int classifyNumberFormat(const QString &code);

// The stored value (C notation) written as the program's locale writes it.
QString formatNumber(const QString &value);
QString formatPercent(const QString &value);
QString formatDate(const QString &value);
QString formatTime(const QString &value);
QString formatDateTime(const QString &value);

struct SheetInfo
{
    QString name;
    QString target; // the worksheet part's path in the package
};

struct CellValue
{
    int kind = 0; // 0 the value itself, 1 an index into the shared strings
    QString value;
    int style = 0; // index into the cell formats; -1 written as it stands
};

class XlsxWorkbook
{
public:
    // Each reads one decoded part; false, with nothing taken from it, when the part is
    // not well-formed or holds a document type declaration.
    bool readSharedStrings(const QString &xml);
    bool readWorkbook(const QString &xml);
    bool readRelationships(const QString &xml);
    // The path as the archive gives it; the key uses "\" separators.
    bool readWorksheet(const QString &path, const QString &xml);
    bool readStyles(const QString &xml);

    QString formatCell(const QString &text, int style) const;
    // One line per cell value of the sheet; empty when its part is unknown or missing.
    QString sheetContent(const QString &relationshipId) const;

    QMap<QString, SheetInfo> sheetMap;
    QStringList sheetQueue;
    QStringList sharedStrings;
    QHash<QString, QVector<CellValue>> cellLists;
    QHash<int, int> customFormats;
    QVector<int> cellFormats;
};

} // namespace ooxml
