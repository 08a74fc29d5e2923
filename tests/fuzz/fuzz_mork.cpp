// libFuzzer entry for the Mork reader of Thunderbird's summary files; built and run by
// hand with scripts/fuzz (target mork), never in the test run. The input is a whole
// summary file; every table, row and cell it yields is looked up again.
#include "mail/thunderbird/morkreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    MorkReader mork(0x80);
    if (!mork.parse(bytes))
        return 0;
    qint64 sum = 0;
    for (qint32 scope : {0x80, 0, 1, -1}) {
        const MorkReader::TableMap *tables = mork.tablesOfScope(scope);
        if (!tables)
            continue;
        for (const auto &table : *tables) {
            for (const auto &rowScope : table.second) {
                const MorkReader::RowMap *rows = mork.rowsOfScope(rowScope.first, table.second);
                if (!rows)
                    continue;
                for (const auto &row : *rows)
                    for (const auto &cell : row.second)
                        sum += mork.columnName(cell.first).size() + mork.atomText(cell.second).size();
            }
        }
    }
    sum += MorkReader::parseHex(bytes.left(40));
    return sum == -1 ? 1 : 0;
}
