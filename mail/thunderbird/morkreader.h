#pragma once
// Reader of Mork text databases, the summary files (".msf") Thunderbird keeps beside each
// mail folder. It takes the subset of the syntax those files use: dictionaries of column
// names and value atoms, tables and rows of cells, comments and transaction groups (whose
// markers are skipped, so their content is read whether committed or not). One forward
// pass; nothing is written.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <map>

class MorkReader
{
public:
    // column -> atom
    using CellMap = std::map<qint32, qint32>;
    // row identifier -> cells
    using RowMap = std::map<qint32, CellMap>;
    // row scope -> rows
    using RowScopeMap = std::map<qint32, RowMap>;
    // table identifier -> row scopes
    using TableMap = std::map<qint32, RowScopeMap>;

    // Files larger than this are refused rather than held in memory.
    static constexpr qint64 MaxFileSize = qint64(512) << 20;

    // A table or row scope written as 0 (or left out) stands for defaultScope.
    explicit MorkReader(qint32 defaultScope);

    // Reads and parses the file; false when it cannot be read or is not Mork as we know it.
    bool open(const QString &path);
    // Parses bytes already in memory (what open does after reading).
    bool parse(const QByteArray &text);

    const TableMap *tablesOfScope(qint32 tableScope) const;
    const RowMap *rowsOfScope(qint32 rowScope, const RowScopeMap &table) const;
    // Empty when there is no such entry.
    const QByteArray &atomText(qint32 atom) const;
    const QByteArray &columnName(qint32 column) const;

    // A hexadecimal number as the summary files write them: leading whitespace, an
    // optional sign, digits up to the first non-digit; none gives 0. The value saturates
    // at 32 bits, and a minus sign negates it in 32-bit arithmetic, so "-1" is -1.
    static qint32 parseHex(const QByteArray &text);

private:
    enum Mode { AtomDictionary, ColumnDictionary, RowCells };

    char next();
    bool readComment();
    void skipGroupMarker();
    bool readDictionary();
    void readCell();
    bool readRow(qint32 tableId, qint32 tableScope);
    bool readTable();
    void selectRow(const QByteArray &idText, qint32 tableId, qint32 tableScope);
    static void splitIdText(const QByteArray &text, qint32 &id, qint32 &scope);

    std::map<qint32, QByteArray> m_columns;
    std::map<qint32, QByteArray> m_atoms;
    std::map<qint32, TableMap> m_store;
    CellMap *m_currentRow = nullptr;
    QByteArray m_text;
    qint64 m_pos = 0;
    qint32 m_nextLiteral = 0x7fffffff;
    qint32 m_defaultScope;
    Mode m_mode = AtomDictionary;
};
