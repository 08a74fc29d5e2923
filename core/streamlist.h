#pragma once
// Lists read from outside (settings values, pipe frames): the stored count is not to be
// trusted.

#include <QDataStream>

namespace trx {

// Reads a count and then up to that many entries with readOne(stream, entry), never
// reserving from the count and never reading past the data; keeps the entries that were
// read whole. A short read leaves the stream's status at ReadPastEnd.
template <typename Container, typename ReadOne>
void readCountedList(QDataStream &s, Container &c, ReadOne readOne)
{
    c.clear();
    quint32 n = 0;
    s >> n;
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        if (s.atEnd()) {
            s.setStatus(QDataStream::ReadPastEnd);
            break;
        }
        typename Container::value_type entry;
        readOne(s, entry);
        if (s.status() != QDataStream::Ok)
            break;
        c.append(entry);
    }
}

} // namespace trx
