/*
 * Parses Mork text in one forward pass into three maps: column names, value atoms, and cells by
 * table scope, table, row scope and row. parse picks the construct by its opening character and
 * calls a reader that starts just after it and consumes up to the closing one. m_mode tells
 * readCell where a cell belongs, and for row cells selectRow must have set m_currentRow first.
 * Cells hold atom identifiers, so a caller goes from tablesOfScope and rowsOfScope on to
 * columnName and atomText.
 */
#include "mail/thunderbird/morkreader.h"

#include "platform/codec.h"

#include <QFile>
#include <limits>

namespace {

bool isSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

int hexDigit(char c)
{
    // The cast keeps bytes from 0x80 up from turning into huge code points where char is signed.
    return plat::hexDigitValue(char32_t(uchar(c)));
}

// A scope or identifier kept as a map key: its magnitude, the most negative number
// saturating instead of overflowing.
qint32 magnitude(qint32 v)
{
    if (v == std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::max();
    return v < 0 ? -v : v;
}

// The lookups return references, so a miss needs an object that outlives the call.
const QByteArray &emptyBytes()
{
    static const QByteArray empty;
    return empty;
}

} // namespace

MorkReader::MorkReader(qint32 defaultScope) : m_defaultScope(defaultScope) {}

qint32 MorkReader::parseHex(const QByteArray &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    quint64 value = 0;
    bool saturated = false;
    for (; i < n; ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0)
            break;
        value = value * 16 + quint64(d);
        if (value > 0xffffffffull) {
            value = 0xffffffffull;
            saturated = true;
        }
    }
    quint32 result = quint32(value);
    // A saturated number keeps its bits whatever the sign: negating 0xffffffff would give 1.
    if (negative && !saturated)
        result = 0u - result;
    return qint32(result);
}

bool MorkReader::open(const QString &path)
{
    m_pos = 0;
    m_mode = AtomDictionary;
    m_currentRow = nullptr;
    m_nextLiteral = 0x7fffffff;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return false;
    // One byte over the limit is asked for, so a file that grew after the size check is still
    // refused.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize)
        return false;
    return parse(bytes);
}

// Gives 0 at the end of the text, which the reading loops take as their stop; a zero byte in the
// text reads the same.
char MorkReader::next()
{
    if (m_pos >= m_text.size())
        return 0;
    return m_text[int(m_pos++)];
}

bool MorkReader::parse(const QByteArray &text)
{
    m_text = text;
    m_pos = 0;
    m_mode = AtomDictionary;
    m_currentRow = nullptr;
    for (char c = next(); c != 0; c = next()) {
        bool ok = true;
        if (isSpace(c))
            continue;
        switch (c) {
        case '/':
            ok = readComment();
            break;
        case '<':
            ok = readDictionary();
            break;
        case '@':
            // Just the marker from '@' to '@' is passed over; the group's content comes back to
            // this loop as ordinary text.
            skipGroupMarker();
            break;
        case '[':
            // Rows outside a table go to table 0, under the default scope.
            ok = readRow(0, 0);
            break;
        case '{':
            ok = readTable();
            break;
        default:
            ok = false;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool MorkReader::readComment()
{
    if (next() != '/')
        return false;
    for (char c = next(); c != 0; c = next())
        if (c == '\n' || c == '\r')
            break;
    return true;
}

void MorkReader::skipGroupMarker()
{
    for (char c = next(); c != 0; c = next())
        if (c == '@')
            break;
}

bool MorkReader::readDictionary()
{
    static const char marker[] = "<(a=c)>";
    m_mode = AtomDictionary;
    for (char c = next(); c != 0 && c != '>'; c = next()) {
        if (c == '(') {
            readCell();
        } else if (c == '/') {
            if (!readComment())
                return false;
        } else if (c == '<') {
            // The marker is stepped over whole: read piece by piece, its "(a=c)" would be stored
            // as a cell and its '>' would end the dictionary.
            const qint64 start = m_pos - 1;
            if (m_text.mid(int(start), 7) == QByteArray(marker)) {
                m_pos = start + 7;
                m_mode = ColumnDictionary;
            }
        }
    }
    return true;
}

// Splits a cell into column and value, then stores it as m_mode says. "(^81^a5)" is a reference:
// the second caret starts the value, and the row gets column 0x81 with atom 0xa5. "(^81=hi)" is a
// literal; the first caret is just dropped.
void MorkReader::readCell()
{
    QByteArray column;
    QByteArray value;
    bool inValue = false;
    bool reference = false;
    int carets = 0;
    for (char c = next(); c != 0 && c != ')'; c = next()) {
        switch (c) {
        case '=':
            if (inValue)
                value += c;
            inValue = true;
            break;
        case '^':
            ++carets;
            if (carets == 2) {
                inValue = true;
                reference = true;
            } else if (carets > 2) {
                value += c;
            }
            break;
        case '$': {
            QByteArray digits;
            for (int i = 0; i < 2; ++i) {
                const char d = next();
                if (d == 0)
                    break;
                digits += d;
            }
            // Two hex digits give one raw byte: "$41" adds 'A'.
            value += char(parseHex(digits));
            break;
        }
        case '\\': {
            // An escaped character is taken as it is, so an escaped ')' does not end the cell.
            const char escaped = next();
            if (escaped == '\r' || escaped == '\n') {
                // A line continuation: the line end goes, one or two characters of it.
                const char other = escaped == '\r' ? '\n' : '\r';
                if (m_pos < m_text.size() && m_text[int(m_pos)] == other)
                    ++m_pos;
            } else if (escaped != 0) {
                (inValue ? value : column) += escaped;
            }
            break;
        }
        default:
            (inValue ? value : column) += c;
        }
    }
    const qint32 columnId = parseHex(column);
    if (value.isEmpty())
        return;
    switch (m_mode) {
    case ColumnDictionary:
        m_columns[columnId] = value;
        break;
    case AtomDictionary:
        m_atoms[columnId] = value;
        break;
    case RowCells:
        if (!m_currentRow)
            return;
        if (reference) {
            (*m_currentRow)[columnId] = parseHex(value);
        } else {
            // Literals share m_atoms with the dictionary, so they are numbered downwards, from
            // 0x7ffffffe.
            const qint32 atom = --m_nextLiteral;
            m_atoms[atom] = value;
            (*m_currentRow)[columnId] = atom;
        }
        break;
    }
}

// Splits "1:^80" into id 1 and scope 0x80. Scope 0 means none was given, and selectRow puts the
// default in its place.
void MorkReader::splitIdText(const QByteArray &text, qint32 &id, qint32 &scope)
{
    const int colon = text.indexOf(':');
    if (colon < 0) {
        id = parseHex(text);
        scope = 0;
        return;
    }
    id = parseHex(text.left(colon));
    QByteArray scopeText = text.mid(colon + 1);
    if (scopeText.size() > 1 && scopeText.startsWith('^'))
        scopeText.remove(0, 1);
    scope = parseHex(scopeText);
}

// Makes the row the target of readCell, creating missing levels. A row named again is the same
// entry, so later cells overwrite earlier ones of the same column. Signs are dropped from the
// keys: "-5" and "5" select one row. The pointer stays good as rows are added, since std::map does
// not move its elements.
void MorkReader::selectRow(const QByteArray &idText, qint32 tableId, qint32 tableScope)
{
    qint32 rowId = 0;
    qint32 rowScope = 0;
    splitIdText(idText, rowId, rowScope);
    if (tableScope == 0)
        tableScope = m_defaultScope;
    if (rowScope == 0)
        rowScope = m_defaultScope;
    m_currentRow = &m_store[magnitude(tableScope)][magnitude(tableId)][magnitude(rowScope)][magnitude(rowId)];
}

bool MorkReader::readRow(qint32 tableId, qint32 tableScope)
{
    m_mode = RowCells;
    QByteArray idText;
    char c = next();
    for (; c != 0 && c != '(' && c != '[' && c != ']'; c = next())
        if (!isSpace(c))
            idText += c;
    selectRow(idText, tableId, tableScope);
    // c still holds the character that ended the identifier, so the loop handles it before reading
    // on.
    for (; c != 0 && c != ']'; c = next()) {
        if (isSpace(c))
            continue;
        if (c == '(') {
            readCell();
        } else if (c == '[') {
            for (c = next(); c != 0 && c != ']'; c = next()) {
            }
            if (c == 0)
                break;
        } else {
            return false;
        }
    }
    return true;
}

bool MorkReader::readTable()
{
    QByteArray idText;
    char c = next();
    for (; c != 0 && c != '{' && c != '[' && c != '}'; c = next())
        if (!isSpace(c))
            idText += c;
    qint32 tableId = 0;
    qint32 tableScope = 0;
    splitIdText(idText, tableId, tableScope);
    for (; c != 0 && c != '}'; c = next()) {
        if (isSpace(c) || c == '+' || c == '-')
            continue;
        if (c == '[') {
            if (!readRow(tableId, tableScope))
                return false;
        } else if (c == '{') {
            for (c = next(); c != 0 && c != '}'; c = next()) {
            }
            if (c == 0)
                break;
        } else {
            QByteArray reference;
            for (; c != 0 && !isSpace(c) && c != '}'; c = next())
                reference += c;
            if (c == '}')
                break; // the table ends here; this reference is not taken
            // A bare identifier names a row without giving cells; the row is created empty unless
            // already present.
            selectRow(reference, tableId, tableScope);
            if (c == 0)
                break;
        }
    }
    return true;
}

// Keys were stored as magnitudes, so scopes are asked for as positive numbers. The pointer leads
// into the reader and must not outlive it.
const MorkReader::TableMap *MorkReader::tablesOfScope(qint32 tableScope) const
{
    const auto it = m_store.find(tableScope);
    return it == m_store.end() ? nullptr : &it->second;
}

const MorkReader::RowMap *MorkReader::rowsOfScope(qint32 rowScope, const RowScopeMap &table) const
{
    const auto it = table.find(rowScope);
    return it == table.end() ? nullptr : &it->second;
}

const QByteArray &MorkReader::atomText(qint32 atom) const
{
    const auto it = m_atoms.find(atom);
    return it == m_atoms.end() ? emptyBytes() : it->second;
}

const QByteArray &MorkReader::columnName(qint32 column) const
{
    const auto it = m_columns.find(column);
    return it == m_columns.end() ? emptyBytes() : it->second;
}
