#include "core/commontypes.h"

#include "core/streamlist.h"

#include <cstddef>

namespace cmnt {

IndexId indexIdFromVariant(const QVariant &v)
{
    if (v.userType() == QMetaType::QUuid)
        return IndexId(v.value<QUuid>());
    if (v.userType() == qMetaTypeId<IndexId>())
        return v.value<IndexId>();
    return IndexId();
}

QVariant indexIdToVariant(const IndexId &id)
{
    return QVariant::fromValue(id);
}

QDataStream &operator<<(QDataStream &s, const IndexId &id)
{
    return s << static_cast<const QUuid &>(id);
}

QDataStream &operator>>(QDataStream &s, IndexId &id)
{
    return s >> static_cast<QUuid &>(id);
}

QDataStream &operator<<(QDataStream &s, const IndexIdList &list)
{
    s << quint32(list.size());
    for (const IndexId &id : list)
        s << id;
    return s;
}

QDataStream &operator>>(QDataStream &s, IndexIdList &list)
{
    trx::readCountedList(s, list, [](QDataStream &in, IndexId &id) { in >> id; });
    // Like Qt's own list readers: a damaged list reads as none.
    if (s.status() != QDataStream::Ok)
        list.clear();
    return s;
}

bool registerCommonTypes()
{
    qRegisterMetaType<QUuid>("QUuid");
    trx::registerStreamType<IndexId>("cmnt::IndexId");
    // The list is kept in settings files too, so it gets its stream operators as well.
    trx::registerStreamType<IndexIdList>("cmnt::IndexIdList");
    trx::registerType<IndexId>("cmnt::NodeId");
    trx::registerType<IndexIdList>("cmnt::NodeIdList");
    qRegisterMetaType<size_t>("size_t");
    return true;
}

} // namespace cmnt
