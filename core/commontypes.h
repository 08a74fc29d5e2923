#pragma once
// Index identifiers: every index is named by a UUID. The list of identifiers is what
// the commands between the two programs carry.

#include "core/metatypes.h"

#include <QDataStream>
#include <QList>
#include <QUuid>
#include <QVariant>

namespace cmnt {

// A UUID with its own meta type, so a variant can tell an index identifier from a
// plain UUID. Equal when all 16 bytes are equal; null when all are zero.
struct IndexId : QUuid
{
    IndexId() = default;
    IndexId(const QUuid &uuid) : QUuid(uuid) {}
    static IndexId create() { return IndexId(QUuid::createUuid()); }
};

using IndexIdList = QList<IndexId>;
// Second names of the same two types.
using NodeId = IndexId;
using NodeIdList = IndexIdList;

// A variant holding a QUuid or an IndexId gives that value; anything else the null id.
IndexId indexIdFromVariant(const QVariant &v);
QVariant indexIdToVariant(const IndexId &id);

// The UUID's stream form: the four parts in order, in the stream's byte order.
QDataStream &operator<<(QDataStream &s, const IndexId &id);
QDataStream &operator>>(QDataStream &s, IndexId &id);
// Qt's list form (quint32 count, then the items), but reading only as many items as
// the data holds, whatever the count claims.
QDataStream &operator<<(QDataStream &s, const IndexIdList &list);
QDataStream &operator>>(QDataStream &s, IndexIdList &list);

// Registers "QUuid", "cmnt::IndexId", "cmnt::IndexIdList", "cmnt::NodeId",
// "cmnt::NodeIdList" and "size_t", each "cmnt::" name also without its namespace.
bool registerCommonTypes();

} // namespace cmnt

Q_DECLARE_METATYPE(cmnt::IndexId)
Q_DECLARE_METATYPE(cmnt::IndexIdList)

namespace {
[[maybe_unused]] const bool kCommonTypesRegistered = cmnt::registerCommonTypes();
}
